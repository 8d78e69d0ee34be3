#include "editors/GrowingTextEdit.h"

#include <QResizeEvent>
#include <QTextDocument>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {
constexpr int minimumLines = 2;
}

GrowingTextEdit::GrowingTextEdit(QWidget* parent, int maximumLines)
    : QPlainTextEdit(parent)
    , m_maximumLines(std::max(minimumLines, maximumLines)) {
    setTabChangesFocus(true);
    // Lines wrap at the field's width, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QPlainTextEdit::textChanged, this, &GrowingTextEdit::fitHeight);
    fitHeight();
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) {
        fitHeight();
    }
}

void GrowingTextEdit::fitHeight() {
    // Measured here rather than from the document layout, which lays out
    // only what it paints and so knows the wrapped lines late.
    const int margin = static_cast<int>(std::ceil(document()->documentMargin()));
    const int lineSpacing = fontMetrics().lineSpacing();
    const int width = std::max(1, viewport()->width() - 2 * margin);
    const QRect text =
        fontMetrics().boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap, toPlainText());
    const int lines =
        std::clamp((text.height() + lineSpacing - 1) / lineSpacing, minimumLines, m_maximumLines);
    const QMargins margins = contentsMargins();
    const int height =
        lines * lineSpacing + 2 * margin + margins.top() + margins.bottom() + 2 * frameWidth();
    if (minimumHeight() != height || maximumHeight() != height) {
        setFixedHeight(height);
    }
}
