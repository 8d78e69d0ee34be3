#include "editors/DetailColumn.h"

#include "widgets/PlainLabel.h"
#include "widgets/TextStyles.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

DetailColumn::DetailColumn(const QString& hint, QWidget* parent)
    : QWidget(parent) {
    m_hint = PlainLabel::create(hint, this);
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    m_hint->setMargin(20);
    TextStyles::makeSecondary(m_hint);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // A window narrower than the form scrolls it sideways rather than cut it.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Not a stop of its own on the way through the form's fields.
    m_scroll->setFocusPolicy(Qt::NoFocus);

    m_stack = new QStackedLayout(this);
    m_stack->addWidget(m_hint);
    m_stack->addWidget(m_scroll);
    m_stack->setCurrentWidget(m_hint);
}

bool DetailColumn::isShowingHint() const {
    return m_stack->currentWidget() == m_hint;
}

void DetailColumn::dropForm() {
    // Now, not later: work a form has queued goes with it, and so never
    // reaches what is shown next (its owner has had it commit what the user
    // typed). Safe because a form never changes the selection from its own
    // handlers.
    delete m_scroll->takeWidget();
    m_form = nullptr;
}

void DetailColumn::showHint() {
    dropForm();
    m_stack->setCurrentWidget(m_hint);
}

void DetailColumn::showForm(QWidget* form) {
    dropForm();
    // The form stands at the top; the space below it stays empty.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(12, 16, 12, 16);
    if (form != nullptr) {
        layout->addWidget(form);
    }
    layout->addStretch(1);
    m_form = form;
    m_scroll->setWidget(page);
    m_stack->setCurrentWidget(m_scroll);
}
