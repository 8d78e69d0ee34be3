/*
 * A plain text edit that fixes its height to the lines its text wraps to. Each text change, width
 * change and switch of paragraph mode re-measures the text with a layout of its own. The height is
 * then fixed between the floor and the maximum; the floor is one line for a one-paragraph field
 * and two otherwise. In one-paragraph mode, Return is left to the parent and pasted or dropped
 * text is joined into one line first.
 */
#include "fields/GrowingTextEdit.h"

#include "fields/OneLineText.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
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

void GrowingTextEdit::setOneParagraph(bool oneParagraph) {
    m_oneParagraph = oneParagraph;
    fitHeight();
}

void GrowingTextEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    // Only a width change can rewrap the text; height changes come from fitHeight's own
    // setFixedHeight and are skipped.
    if (event->size().width() != event->oldSize().width()) {
        fitHeight();
    }
}

void GrowingTextEdit::keyPressEvent(QKeyEvent* event) {
    if (m_oneParagraph && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Left to the form, as a line edit leaves it.
        event->ignore();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void GrowingTextEdit::insertFromMimeData(const QMimeData* source) {
    // Non-text data, and any data in a multi-paragraph field, keep the default handling.
    if (!m_oneParagraph || source == nullptr || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertPlainText(OneLineText::joined(source->text()));
}

int GrowingTextEdit::wrappedLines() const {
    // Laid out here rather than read from the document layout, which lays
    // out only what it paints and so knows the wrapped lines late.
    const qreal width =
        std::max(1, viewport()->width() - 2 * int(std::ceil(document()->documentMargin())));
    QTextOption option = document()->defaultTextOption();
    option.setWrapMode(wordWrapMode());
    int lines = 0;
    // Each paragraph is laid out alone and wrapped as the field wraps it: paragraphs of 3 and 1
    // wrapped lines give 4.
    for (const QString& paragraph : toPlainText().split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return lines;
}

void GrowingTextEdit::fitHeight() {
    const int margin = static_cast<int>(std::ceil(document()->documentMargin()));
    const int lineSpacing = fontMetrics().lineSpacing();
    const int lines = std::clamp(wrappedLines(), m_oneParagraph ? 1 : minimumLines, m_maximumLines);
    const QMargins margins = contentsMargins();
    const int height =
        lines * lineSpacing + 2 * margin + margins.top() + margins.bottom() + 2 * frameWidth();
    // Set only when it differs, so a keystroke that keeps the line count triggers no new height.
    if (minimumHeight() != height || maximumHeight() != height) {
        setFixedHeight(height);
    }
}
