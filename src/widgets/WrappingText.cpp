#include "widgets/WrappingText.h"

#include "widgets/AccessibleRole.h"
#include "widgets/DisplayText.h"

#include <QAbstractTextDocumentLayout>
#include <QMimeData>
#include <QResizeEvent>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cmath>

namespace {

// The fewest characters a line holds however narrow the layout.
constexpr int minimumLineLength = 4;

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
}

void WrappingText::textChanged() {
    m_idealWidth = -1;
    m_cachedWidth = -1;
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
        if (m_accessibleRole.has_value()) {
            setAccessibleName(text);
        }
    }
}

void WrappingText::setAccessibleRole(QAccessible::Role role) {
    m_accessibleRole = role;
    AccessibleRole::set(this, role, AccessibleRole::Parts::hidden);
    setAccessibleName(m_text);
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

int WrappingText::idealWidth() const {
    if (m_idealWidth < 0) {
        QTextDocument measure;
        measure.setDefaultFont(font());
        measure.setDocumentMargin(0);
        measure.setPlainText(m_text);
        m_idealWidth = static_cast<int>(std::ceil(measure.idealWidth()));
    }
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
    if (width == m_cachedWidth) {
        return m_cachedHeight;
    }
    QTextDocument measure;
    measure.setDefaultFont(font());
    measure.setDocumentMargin(0);
    measure.setDefaultTextOption(document()->defaultTextOption());
    measure.setPlainText(m_text);
    measure.setTextWidth(std::max(1, width - horizontalMargins()));
    const int lines = static_cast<int>(std::ceil(measure.size().height()));
    m_cachedWidth = width;
    m_cachedHeight = std::max(lines, fontMetrics().lineSpacing()) + verticalMargins();
    return m_cachedHeight;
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
