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

// The fewest characters a line holds however narrow the layout.
constexpr int minimumLineLength = 4;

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
    m_heights.fill({});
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
    m_preferredLineLength = std::max(characters, minimumLineLength);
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
    const int longest = fontMetrics().averageCharWidth() * m_preferredLineLength;
    // One pixel more than the text: the cursor's room at the line's end.
    const int width = std::min(idealWidth() + 1, longest) + horizontalMargins();
    return {width, heightForWidth(width)};
}

QSize WrappingText::minimumSizeHint() const {
    const int width = fontMetrics().averageCharWidth() * minimumLineLength + horizontalMargins();
    return {width, fontMetrics().lineSpacing() + verticalMargins()};
}

int WrappingText::heightForWidth(int width) const {
    for (const Measure& measure : m_heights) {
        if (measure.width == width) {
            return measure.height;
        }
    }
    const int textWidth = std::max(1, width - horizontalMargins());
    // Where the longest line fits, the text takes the lines it has unwrapped.
    measureUnwrapped();
    const int lines = textWidth >= m_idealWidth
                          ? m_unwrappedHeight
                          : static_cast<int>(std::ceil(measuring(textWidth).size().height()));
    const int height = std::max(lines, fontMetrics().lineSpacing()) + verticalMargins();
    m_heights[m_nextHeight] = {width, height};
    m_nextHeight = (m_nextHeight + 1) % m_heights.size();
    return height;
}

void WrappingText::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    if (event->size().width() != event->oldSize().width() &&
        heightForWidth(event->size().width()) != event->size().height()) {
        updateGeometry();
    }
}

QMimeData* WrappingText::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(DisplayText::withoutIsolation(textCursor().selection().toPlainText()));
    return data;
}
