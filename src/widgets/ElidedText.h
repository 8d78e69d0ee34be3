// The one way a name is shown on one line in less room than it needs, in list
// rows and labels alike: it ends in "…" where its room ends, a screen reader
// still reads it whole, and while it is cut the whole text is the tooltip.
//
//     painter->drawText(line, flags, ElidedText::fitted(name, metrics, line.width()));
//     // on a tooltip request over the row:
//     ElidedText::answerToolTip(*helpEvent, view, rowRect, name, isCut);
#pragma once

#include <QString>

class QFontMetrics;
class QHelpEvent;
class QRect;
class QWidget;

class ElidedText {
public:
    // `text` as it fits `width` pixels in `metrics`: whole, or cut with "…"
    // at its end.
    static QString fitted(const QString& text, const QFontMetrics& metrics, int width);
    static bool isCut(const QString& text, const QFontMetrics& metrics, int width) {
        return fitted(text, metrics, width) != text;
    }

    // Answers a tooltip request over `area` of `widget`: `whole` while
    // something there is cut (`cut`), else no tooltip. The tooltip shows
    // `whole` as written, markup too, and wraps within the screen, a long
    // word too (toolTipText).
    static void answerToolTip(QHelpEvent& event, QWidget* widget, const QRect& area,
                              const QString& whole, bool cut);

    // `text` as a tooltip shows it: with a zero-width space in every run of
    // more than 40 characters without a space, so that a tooltip, which
    // wraps only between words, can wrap an unbroken name too; and with a
    // word joiner after each "<" and "&", so that a tooltip never takes
    // the text for markup.
    static QString toolTipText(const QString& text);
    static constexpr char16_t breakOpportunity = u'\u200B';
    static constexpr char16_t notMarkup = u'\u2060';
};
