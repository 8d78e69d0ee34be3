#include "windows/FailureLine.h"

#include "widgets/DisplayText.h"
#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"
#include "widgets/WrappingText.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

const QString symbol = QStringLiteral("exclamationmark.triangle");

} // namespace

FailureLine::FailureLine(QWidget* parent)
    : QWidget(parent)
    , m_symbol(new QLabel(this)) {
    const int size = fontMetrics().height();
    m_symbol->setPixmap(
        Symbols::pixmap(symbol, QSize(size, size), NamedColours::red(), devicePixelRatioF()));
    m_symbol->setAlignment(Qt::AlignTop);
    Symbols::tag(m_symbol, symbol);
    Symbols::tag(this, symbol);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
}

void FailureLine::setText(const QString& text) {
    if (m_text == nullptr) {
        // Made for the first failure: a window's line waits, hidden, for
        // one that may never come, and a text costs far more than a label.
        if (text.isEmpty()) {
            return;
        }
        m_text = new WrappingText(this);
        m_text->setSelectable(true);
        QPalette palette = m_text->palette();
        palette.setColor(QPalette::WindowText, NamedColours::red());
        palette.setColor(QPalette::Text, NamedColours::red());
        m_text->setPalette(palette);
        static_cast<QHBoxLayout*>(layout())->addWidget(m_text, 1);
        // A child added to a line already shown stays hidden until shown.
        m_text->show();
    }
    // May quote a host name or a device's words.
    m_text->setText(DisplayText::of(text));
}

QString FailureLine::text() const {
    return m_text != nullptr ? m_text->text() : QString();
}
