/*
 * Builds a vertically centred column: a symbol drawn as a pixmap, a bold title and a secondary,
 * word-wrapped description, with equal stretches above and below. The accessors read back the
 * labels' texts and the symbol name tagged onto the symbol label.
 */
#include "widgets/ContentUnavailableView.h"

#include "widgets/NamedColours.h"
#include "widgets/PlainLabel.h"
#include "widgets/Symbols.h"
#include "widgets/TextStyles.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Side of the square symbol in logical pixels; the device pixel ratio is passed with it.
constexpr int symbolSize = 48;

// Centred horizontally and word-wrapped, so a long title or description breaks into centred lines.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    QLabel* label = PlainLabel::create(text, parent);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    return label;
}

} // namespace

ContentUnavailableView::ContentUnavailableView(const QString& symbol, const QString& title,
                                               const QString& description, QWidget* parent)
    : QWidget(parent) {
    m_symbol = new QLabel(this);
    m_symbol->setAlignment(Qt::AlignCenter);
    m_symbol->setPixmap(Symbols::pixmap(symbol, QSize(symbolSize, symbolSize),
                                        NamedColours::secondaryText(palette()),
                                        devicePixelRatioF()));
    // The tag is what symbol() reads back later.
    Symbols::tag(m_symbol, symbol);

    m_title = plainLabel(title, this);
    QFont titleFont = TextStyles::font(TextStyle::title2);
    titleFont.setBold(true);
    m_title->setFont(titleFont);

    m_description = plainLabel(description, this);
    TextStyles::makeSecondary(m_description);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    // Matched by the stretch at the end, so the group stays centred in whatever height the view
    // gets.
    layout->addStretch(1);
    layout->addWidget(m_symbol);
    layout->addSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addStretch(1);
}

QString ContentUnavailableView::title() const {
    return m_title->text();
}

QString ContentUnavailableView::description() const {
    return m_description->text();
}

QString ContentUnavailableView::symbol() const {
    return Symbols::tagOf(m_symbol);
}
