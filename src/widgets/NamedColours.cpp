/*
 * Gives fixed signal colours, and two colours mixed from a palette's window text and window
 * background so they follow a light or dark palette.
 */
#include "widgets/NamedColours.h"

namespace {

// Mixes each channel linearly: amount 0 gives `from`, 1 gives `to`. Alpha is not mixed, so the
// result is always opaque.
QColor blend(const QColor& from, const QColor& to, qreal amount) {
    const auto mix = [amount](float a, float b) {
        return a + (b - a) * amount;
    };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()));
}

} // namespace

QColor NamedColours::red() {
    return QColor(0xD9, 0x30, 0x25);
}

QColor NamedColours::green() {
    return QColor(0x30, 0xC2, 0x4F);
}

QColor NamedColours::gray() {
    return QColor(0x8E, 0x8E, 0x93);
}

QColor NamedColours::blue() {
    return QColor(0x0A, 0x7A, 0xFF);
}

QColor NamedColours::orange() {
    return QColor(0xFF, 0x95, 0x00);
}

QColor NamedColours::secondaryText(const QPalette& palette) {
    // With black text on a white window, each channel is 0 + (1 − 0) × 0.45 = 0.45, a mid gray.
    return blend(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.45);
}

QColor NamedColours::quaternaryFill(const QPalette& palette) {
    // Only 8% of the way towards the text, so the fill stays close to the background.
    return blend(palette.color(QPalette::Window), palette.color(QPalette::WindowText), 0.08);
}
