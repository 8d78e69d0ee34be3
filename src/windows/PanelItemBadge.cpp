/*
 * Maps an execution state to a symbol, a colour and words, stores them in setState(), and paints
 * the symbol over a white disc. The empty mark for idle and running hides the badge and clears its
 * accessible name and symbol tag. The badge never takes clicks or focus.
 */
#include "windows/PanelItemBadge.h"

#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"

#include <QPainter>

namespace {

// How one state looks; all three fields are empty for a state with no mark.
struct Mark {
    QString symbol;
    QColor colour;
    QString words;
};

Mark markOf(PanelItemExecutionState::Kind state) {
    using Kind = PanelItemExecutionState::Kind;
    switch (state) {
    case Kind::success:
        return {QStringLiteral("checkmark"), NamedColours::green(), QStringLiteral("succeeded")};
    case Kind::failed:
        return {QStringLiteral("exclamationmark"), NamedColours::red(), QStringLiteral("failed")};
    case Kind::busy:
        return {QStringLiteral("clock.fill"), NamedColours::orange(), QStringLiteral("busy")};
    case Kind::cancelled:
        return {QStringLiteral("xmark"), QColor(Qt::black), QStringLiteral("cancelled")};
    case Kind::idle:
    case Kind::running:
        break;
    }
    // Reached for idle and running: a default Mark whose empty symbol setState() takes as hide.
    return {};
}

} // namespace

PanelItemBadge::PanelItemBadge(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(diameter, diameter);
    // Presses go to the button underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Stays hidden until setState() gives it a mark.
    hide();
}

void PanelItemBadge::setState(PanelItemExecutionState::Kind state) {
    const Mark mark = markOf(state);
    m_symbol = mark.symbol;
    m_colour = mark.colour;
    Symbols::tag(this, mark.symbol);
    setAccessibleName(mark.words);
    // Visibility follows the symbol: an empty symbol hides the badge, so paintEvent() rarely meets
    // one.
    setVisible(!mark.symbol.isEmpty());
    update();
}

void PanelItemBadge::paintEvent(QPaintEvent*) {
    if (m_symbol.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(rect()));
    // A glyph about as tall as a bold 9-point character, centred on the disc.
    constexpr int glyph = 10;
    const QPixmap pixmap =
        Symbols::pixmap(m_symbol, QSize(glyph, glyph), m_colour, devicePixelRatioF());
    // The offsets centre the glyph: on the 16-pixel disc, (16 - 10) / 2 gives 3 on each axis.
    painter.drawPixmap(QPointF((width() - glyph) / 2.0, (height() - glyph) / 2.0), pixmap);
}
