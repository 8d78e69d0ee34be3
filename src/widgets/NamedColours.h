// The named colours of the windows: the signal colours (failure red, lamp
// green, inactive gray, selection blue, busy orange) and the palette-derived secondary text
// and faint cell fill, which follow a light or dark palette.
#pragma once

#include <QColor>
#include <QPalette>

class NamedColours {
public:
    static QColor red();
    static QColor green();
    static QColor gray();
    static QColor blue();
    static QColor orange();

    // Text that matters less than its neighbours: the window text blended
    // towards the window background.
    static QColor secondaryText(const QPalette& palette);
    // A faint fill behind a value cell, visible on light and dark palettes.
    static QColor quaternaryFill(const QPalette& palette);
};
