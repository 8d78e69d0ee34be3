#include "editors/AddMemberSheet.h"

#include "editors/RecordRowList.h"
#include "widgets/PlainLabel.h"
#include "widgets/StoreFollower.h"
#include "widgets/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int spacing = 12;
constexpr int rowSpacing = 4;
} // namespace

AddMemberSheet::AddMemberSheet(DBModelContext& context, const Look& look, QWidget* placeholder,
                               QWidget* parent)
    : QDialog(parent)
    , m_context(context)
    , m_heading(PlainLabel::create(look.heading, this))
    , m_rows(new RecordRowList(rowSpacing, [this](DBEntity& record) { return makeRow(record); }))
    , m_placeholder(placeholder)
    , m_stack(new QStackedWidget(this))
    , m_done(new QPushButton(tr("Done"), this)) {
    // Follows every change, from the next event-loop turn.
    (new StoreFollower(this, [this] { refresh(); }))->follow(context);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(look.heading);
    setMinimumSize(look.minimumSize);
    resize(look.minimumSize);

    TextStyles::apply(m_heading, TextStyle::headline);

    // The rows at the top of a scrolling page; the space below stays empty.
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(m_rows);
    pageLayout->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of its own on the way through the rows: Tab goes from row
    // to row, and the area scrolls to the row that has the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidget(page);
    m_stack->addWidget(scroll);
    m_stack->addWidget(m_placeholder);

    m_done->setAutoDefault(false);
    m_done->setDefault(look.doneIsDefault);
    connect(m_done, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_done);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    layout->addWidget(m_heading);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);
}

QWidget* AddMemberSheet::placeholderText(const QString& text) {
    QLabel* label = PlainLabel::create(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    TextStyles::makeSecondary(label);
    return label;
}

QList<RecordRow*> AddMemberSheet::rows() const {
    return m_rows->rows();
}

bool AddMemberSheet::isShowingPlaceholder() const {
    return m_stack->currentWidget() == m_placeholder;
}

void AddMemberSheet::refresh() {
    const QList<DBEntity*> offered = offeredRecords();
    m_rows->setRecords(offered);
    m_stack->setCurrentIndex(offered.isEmpty() ? 1 : 0);
}
