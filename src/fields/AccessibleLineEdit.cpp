/*
 * Serves a QLineEdit to assistive tools through QLineEdit's public interface. Text, selection,
 * cursor and geometry queries read the widget afresh on each call, and every edit goes through
 * replaceText, which selects the range and inserts over it as typing would. The value interface is
 * offered only while the field carries the value property, and then reports that property. The
 * description gets the invalid reason put in front of the widget's own description or its
 * placeholder text.
 */
#include "fields/AccessibleLineEdit.h"

#include "fields/AccessibleValue.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QVariant>

#include <algorithm>

AccessibleLineEdit::AccessibleLineEdit(QLineEdit* field)
    : QAccessibleWidget(field, QAccessible::EditableText) {}

QLineEdit* AccessibleLineEdit::field() const {
    return static_cast<QLineEdit*>(widget());
}

bool AccessibleLineEdit::hasValue() const {
    return field()->property(AccessibleValue::valueProperty).isValid();
}

QString AccessibleLineEdit::text(QAccessible::Text t) const {
    if (t == QAccessible::Value) {
        // With a value property of 255 set, a field whose text reads 0x00FF reports 255 here;
        // without the property, the plain text is the value.
        return hasValue() ? QString::number(currentValue().toULongLong()) : field()->text();
    }
    QString str = QAccessibleWidget::text(t);
    // The placeholder stands in when no description was set; with reason R and description D, the
    // result is "Invalid: R D".
    if (t == QAccessible::Description) {
        if (str.isEmpty()) {
            str = field()->placeholderText();
        }
        const QString reason = AccessibleValue::invalidReason(field());
        if (!reason.isEmpty()) {
            const QString invalid = AccessibleValue::invalidDescription(reason);
            str = str.isEmpty() ? invalid : invalid + QLatin1Char(' ') + str;
        }
    }
    return str;
}

void AccessibleLineEdit::setText(QAccessible::Text t, const QString& text) {
    if (t == QAccessible::Value) {
        // Setting the value replaces the whole text, so the read-only check and the field's own
        // validation apply as for any other edit.
        replaceText(0, characterCount(), text);
    }
}

QAccessible::State AccessibleLineEdit::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    if (field()->isReadOnly()) {
        state.readOnly = true;
    } else {
        state.editable = true;
    }
    state.selectableText = true;
    return state;
}

void* AccessibleLineEdit::interface_cast(QAccessible::InterfaceType t) {
    switch (t) {
    case QAccessible::TextInterface:
        return static_cast<QAccessibleTextInterface*>(this);
    case QAccessible::EditableTextInterface:
        return static_cast<QAccessibleEditableTextInterface*>(this);
    case QAccessible::ValueInterface:
        // Null while no value property is set, so tools are not offered a value interface that
        // would have nothing to report.
        return hasValue() ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    default:
        return QAccessibleWidget::interface_cast(t);
    }
}

void AccessibleLineEdit::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    // A QLineEdit has at most one selection, so only index 0 can yield a range; any other index
    // reports 0 to 0.
    if (selectionIndex == 0 && field()->hasSelectedText()) {
        *startOffset = field()->selectionStart();
        *endOffset = field()->selectionEnd();
    }
}

int AccessibleLineEdit::selectionCount() const {
    return field()->hasSelectedText() ? 1 : 0;
}

void AccessibleLineEdit::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void AccessibleLineEdit::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        field()->deselect();
    }
}

void AccessibleLineEdit::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        // QLineEdit takes a start and a length, so the end offset is turned into a length here.
        field()->setSelection(startOffset, endOffset - startOffset);
    }
}

int AccessibleLineEdit::cursorPosition() const {
    return field()->cursorPosition();
}

void AccessibleLineEdit::setCursorPosition(int position) {
    field()->setCursorPosition(position);
}

QString AccessibleLineEdit::text(int startOffset, int endOffset) const {
    const QString all = field()->text();
    // Clamped to the text, with the end never before the start: on a 5-character text, (3, 100)
    // gives characters 3 and 4, and (-2, 1) gives the first.
    startOffset = std::clamp(startOffset, 0, int(all.size()));
    endOffset = std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

int AccessibleLineEdit::characterCount() const {
    return int(field()->text().size());
}

QRect AccessibleLineEdit::characterRect(int offset) const {
    // Measured from the cursor, the one text position QLineEdit shows in
    // public, so the field's alignment and horizontal scrolling are included.
    const QString all = field()->text();
    if (offset < 0 || offset >= all.size()) {
        return {};
    }
    const QFontMetrics metrics(field()->font());
    const int cursor = field()->cursorPosition();
    // The cursor line stands in the middle of the cursor's rectangle.
    const QRect cursorRect = field()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int cursorX = cursorRect.left() + cursorRect.width() / 2;
    // The left edge is found by measuring the text between the cursor and the offset. It is added
    // when the offset is at or after the cursor and subtracted when before: with the cursor at 2,
    // offset 5 lies the advance of characters 2 to 4 to the right.
    const int x = offset >= cursor
                      ? cursorX + metrics.horizontalAdvance(all.mid(cursor, offset - cursor))
                      : cursorX - metrics.horizontalAdvance(all.mid(offset, cursor - offset));
    const QRect local(x, cursorRect.y(), metrics.horizontalAdvance(all.mid(offset, 1)),
                      cursorRect.height());
    // The rectangle is in field coordinates, and accessibility reports it on screen.
    return local.translated(field()->mapToGlobal(QPoint(0, 0)));
}

int AccessibleLineEdit::offsetAtPoint(const QPoint& point) const {
    return field()->cursorPositionAt(field()->mapFromGlobal(point));
}

void AccessibleLineEdit::scrollToSubstring(int startIndex, int endIndex) {
    // Moving the cursor to the end and then to the start makes the field scroll each end into view
    // in turn, so the start is left showing.
    field()->setCursorPosition(endIndex);
    field()->setCursorPosition(startIndex);
}

QString AccessibleLineEdit::attributes(int offset, int* startOffset, int* endOffset) const {
    // One run of plain text: the whole field has the same attributes.
    *startOffset = 0;
    *endOffset = characterCount();
    // An offset outside 0 to the length gets an empty run at itself; an offset equal to the length
    // still lies in the run.
    if (offset < 0 || offset > *endOffset) {
        *startOffset = *endOffset = offset;
    }
    return {};
}

void AccessibleLineEdit::deleteText(int startOffset, int endOffset) {
    replaceText(startOffset, endOffset, QString());
}

void AccessibleLineEdit::insertText(int offset, const QString& text) {
    replaceText(offset, offset, text);
}

void AccessibleLineEdit::replaceText(int startOffset, int endOffset, const QString& text) {
    // deleteText, insertText and setText also end here, so a read-only field refuses each of them.
    if (field()->isReadOnly()) {
        return;
    }
    const int size = characterCount();
    startOffset = std::clamp(startOffset, 0, size);
    endOffset = std::clamp(endOffset, startOffset, size);
    // Selecting the range and inserting over it lets QLineEdit validate the result as it does
    // typed text.
    field()->setSelection(startOffset, endOffset - startOffset);
    field()->insert(text);
}

QVariant AccessibleLineEdit::currentValue() const {
    return field()->property(AccessibleValue::valueProperty);
}

// Ignored: the value is shown through this interface, not set.
void AccessibleLineEdit::setCurrentValue(const QVariant&) {}

QVariant AccessibleLineEdit::maximumValue() const {
    return {};
}

QVariant AccessibleLineEdit::minimumValue() const {
    return {};
}

QVariant AccessibleLineEdit::minimumStepSize() const {
    return {};
}
