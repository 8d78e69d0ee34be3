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
    , m_symbol(new QLabel(this))
    , m_text(new WrappingText(this)) {
    const int size = fontMetrics().height();
    m_symbol->setPixmap(
        Symbols::pixmap(symbol, QSize(size, size), NamedColours::red(), devicePixelRatioF()));
    m_symbol->setAlignment(Qt::AlignTop);
    Symbols::tag(m_symbol, symbol);
    Symbols::tag(this, symbol);

    m_text->setSelectable(true);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, NamedColours::red());
    palette.setColor(QPalette::Text, NamedColours::red());
    m_text->setPalette(palette);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_symbol, 0, Qt::AlignTop);
    layout->addWidget(m_text, 1);
}

void FailureLine::setText(const QString& text) {
    // May quote a host name or a device's words.
    m_text->setText(DisplayText::of(text));
}

QString FailureLine::text() const {
    return m_text->text();
}
