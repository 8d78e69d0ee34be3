#include "widgets/ElidedText.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

QString ElidedText::fitted(const QString& text, const QFontMetrics& metrics, int width) {
    return metrics.elidedText(text, Qt::ElideRight, width);
}

QString ElidedText::toolTipText(const QString& text) {
    constexpr int longestRun = 40;
    QString out;
    out.reserve(text.size() + text.size() / longestRun);
    int run = 0;
    for (const QChar c : text) {
        if (c.isSpace()) {
            run = 0;
        } else if (run >= longestRun && !c.isLowSurrogate() && !c.isMark()) {
            // Never inside a character or between a letter and its marks.
            out += QChar(breakOpportunity);
            run = 0;
        }
        out += c;
        if (c == u'<' || c == u'&') {
            // A tooltip reads a text whose first line looks like markup (a
            // tag, "&lt;") as rich text (Qt::mightBeRichText): with this
            // invisible mark nothing does, and the text shows as written.
            out += QChar(notMarkup);
        }
        if (!c.isSpace()) {
            ++run;
        }
    }
    return out;
}

void ElidedText::answerToolTip(QHelpEvent& event, QWidget* widget, const QRect& area,
                               const QString& whole, bool cut) {
    if (cut) {
        QToolTip::showText(event.globalPos(), toolTipText(whole), widget, area);
        event.accept();
    } else {
        QToolTip::hideText();
        event.ignore();
    }
}
