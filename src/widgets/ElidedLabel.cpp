/*
 * Keeps the whole text in QLabel while painting its elided form in the contents rect less the
 * margin. On a tooltip request, unless a tooltip is set, it shows the whole text only while cut.
 */
#include "widgets/ElidedLabel.h"

#include "widgets/ElidedText.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    // The layout gives the label the room there is, never the text's width.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// QLabel's margin taken off every side of the contents rect.
QRect ElidedLabel::textArea() const {
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QString ElidedLabel::shownText() const {
    return ElidedText::fitted(text(), fontMetrics(), textArea().width());
}

bool ElidedLabel::event(QEvent* event) {
    // Only when no tooltip was set by hand; an explicit one goes through QLabel as usual.
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        ElidedText::answerToolTip(*static_cast<QHelpEvent*>(event), this, rect(), text(), isCut());
        return true;
    }
    return QLabel::event(event);
}

// Replaces QLabel's painting: the frame, then the elided text with its alignment mirrored for
// right-to-left layouts.
void ElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    style()->drawItemText(&painter, textArea(),
                          int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), shownText(), foregroundRole());
}
