#include "widgets/WrappingText.h"

#include "widgets/DisplayText.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMimeData>
#include <QPointer>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Keys name a text with its font and options; none is used twice, so a
// widget that takes the place of a deleted one never reads its measures.
std::uint64_t lastKey = 0;
// The key of what the measuring document holds.
std::uint64_t measuredKey = 0;

// One document measures every wrapped text in turn: building a document for
// each measure costs more than laying the text out.
QTextDocument& measuringDocument() {
    static QPointer<QTextDocument> document;
    if (document == nullptr) {
        document = new QTextDocument(QCoreApplication::instance());
        document->setUndoRedoEnabled(false);
        document->setDocumentMargin(0);
        measuredKey = 0;
    }
    return *document;
}

} // namespace

WrappingText::WrappingText(QWidget* parent)
    : QTextEdit(parent) {
    setReadOnly(true);
    setAcceptRichText(false);
    setUndoRedoEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(0);
    setContentsMargins(0, 0, 0, 0);
    setViewportMargins(0, 0, 0, 0);
    // Drawn like a label: no field behind the text, and in the window's text colour.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
    setPalette(colours);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::ArrowCursor);
    setSelectable(false);

    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(document(), &QTextDocument::contentsChanged, this, &WrappingText::textChanged);
    m_measureKey = ++lastKey;
}

void WrappingText::textChanged() {
    m_measureKey = ++lastKey;
    m_idealWidth = -1;
    m_heights.forget();
    updateGeometry();
}

void WrappingText::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        textChanged();
    }
}

void WrappingText::setText(const QString& text) {
    if (text != m_text) {
        m_text = text;
        setPlainText(text);
    }
}

void WrappingText::setSelectable(bool selectable) {
    setTextInteractionFlags(selectable ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                       : Qt::NoTextInteraction);
    // As a selectable label: a click gives it the focus, for the keyboard's
    // selection and copy.
    setFocusPolicy(selectable ? Qt::ClickFocus : Qt::NoFocus);
    viewport()->setCursor(selectable ? Qt::IBeamCursor : Qt::ArrowCursor);
}

void WrappingText::setAlignment(Qt::Alignment alignment) {
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
    textChanged();
}

void WrappingText::setPreferredLineLength(int characters) {
    m_preferredLineLength = std::max(characters, WrapMeasures::minimumLineLength);
    updateGeometry();
}

int WrappingText::horizontalMargins() const {
    const QMargins margins = contentsMargins();
    return margins.left() + margins.right() + 2 * frameWidth();
}

int WrappingText::verticalMargins() const {
    const QMargins margins = contentsMargins();
    return margins.top() + margins.bottom() + 2 * frameWidth();
}

QTextDocument& WrappingText::measuring(qreal textWidth) const {
    QTextDocument& measure = measuringDocument();
    if (measuredKey != m_measureKey) {
        measuredKey = m_measureKey;
        // Each setting lays out what the document holds: emptied first, it
        // lays this text out once.
        measure.setPlainText(QString());
        measure.setDefaultFont(font());
        measure.setDefaultTextOption(document()->defaultTextOption());
        measure.setTextWidth(textWidth);
        measure.setPlainText(m_text);
    } else {
        measure.setTextWidth(textWidth);
    }
    return measure;
}

void WrappingText::measureUnwrapped() const {
    if (m_idealWidth < 0) {
        QTextDocument& measure = measuring(-1);
        m_idealWidth = static_cast<int>(std::ceil(measure.idealWidth()));
        m_unwrappedHeight = static_cast<int>(std::ceil(measure.size().height()));
    }
}

int WrappingText::idealWidth() const {
    measureUnwrapped();
    return m_idealWidth;
}

QSize WrappingText::sizeHint() const {
    // One pixel more than the text: the cursor's room at the line's end.
    const int width =
        WrapMeasures::preferredWidth(fontMetrics(), idealWidth() + 1, m_preferredLineLength) +
        horizontalMargins();
    return {width, heightForWidth(width)};
}

QSize WrappingText::minimumSizeHint() const {
    return WrapMeasures::leastSize(fontMetrics()) + QSize(horizontalMargins(), verticalMargins());
}

int WrappingText::heightForWidth(int width) const {
    if (const auto height = m_heights.heightAt(width)) {
        return *height;
    }
    const int textWidth = std::max(1, width - horizontalMargins());
    // Where the longest line fits, the text takes the lines it has unwrapped.
    measureUnwrapped();
    const int lines = textWidth >= m_idealWidth
                          ? m_unwrappedHeight
                          : static_cast<int>(std::ceil(measuring(textWidth).size().height()));
    return m_heights.keep(width, std::max(lines, fontMetrics().lineSpacing()) + verticalMargins());
}

void WrappingText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    WrapMeasures::followWidth(*this, *event);
}

QMimeData* WrappingText::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(DisplayText::withoutIsolation(textCursor().selection().toPlainText()));
    return data;
}
