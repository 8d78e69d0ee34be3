// The text styles the windows use, derived from the application font and
// palette in one place so every window agrees: larger and bold titles,
// smaller captions, and the dimmed "secondary" foreground.
#pragma once

#include <QFont>

class QWidget;

enum class TextStyle {
    // The product's name in the About box: twice the body size.
    largeTitle,
    // A window's greeting: large.
    title,
    // A section's title: a little larger than body.
    title3,
    body,     // the application font
    title2,   // a window's title line: larger, bold
    headline, // a section heading: body size, bold
    callout,  // a button's label: a little smaller than body
    caption,  // a small note under a line of text
    caption2, // the smallest text, grid labels
};

class TextStyles {
public:
    // The style's font, derived from the application font.
    static QFont font(TextStyle style);
    // Gives the widget the style's font.
    static void apply(QWidget* widget, TextStyle style);
    // Draws the widget's text in the secondary colour (NamedColours).
    static void makeSecondary(QWidget* widget);
};
