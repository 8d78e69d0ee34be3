/*
 * Sizes a plain text edit to its wrapped content. Every change in the layout's document size calls
 * fitHeight, which turns that height (counted in lines) into a fixed pixel height. The result
 * ranges from two lines up to the maximum, and past the maximum the text scrolls.
 */
#include "editors/WrappingTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace {
constexpr int minimumLines = 2;
}

WrappingTextEdit::WrappingTextEdit(QWidget* parent, int maximumLines)
    : QPlainTextEdit(parent)
    , m_maximumLines(std::max(minimumLines, maximumLines)) {
    setTabChangesFocus(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The plain text layout measures its document in lines, wrapped ones included.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &WrappingTextEdit::fitHeight);
    fitHeight();
}

void WrappingTextEdit::fitHeight() {
    const qreal lines = document()->documentLayout()->documentSize().height();
    // Partial lines count as whole: 3.2 lines show 4, one line shows 2, and 12 lines with a
    // maximum of 8 show 8.
    const int shown = std::clamp(static_cast<int>(std::ceil(lines)), minimumLines, m_maximumLines);
    const QMargins margins = contentsMargins();
    const int height = shown * fontMetrics().lineSpacing() +
                       2 * static_cast<int>(std::ceil(document()->documentMargin())) +
                       margins.top() + margins.bottom() + 2 * frameWidth();
    // The height is set only when it changes, so a size signal that does not alter it causes no
    // relayout.
    if (height != this->height()) {
        setFixedHeight(height);
    }
}
