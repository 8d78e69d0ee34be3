/*
 * Tests the accessibility layer of the input fields as a screen reader or other assistive tool
 * sees it. A TCP port field reports its name, description and numeric value. Edits through the
 * editable-text interface are validated like typed keys. The text interface follows selection,
 * cursor and character boxes. A hexadecimal field can report its number in decimal. Invalid input
 * is described rather than flagged invalid. AccessibleValue::setValue replaces an interface Qt
 * created before it.
 */
#include "fields/AccessibleValue.h"

#include "fields/AccessibleLineEdit.h"
#include "fields/HexadecimalTextField.h"
#include "fields/TCPPort.h"

#include "FieldTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QTest>

namespace {

// Qt returns the interface it caches for the widget, creating one on first query.
QAccessibleInterface* accessible(QWidget* widget) {
    return QAccessible::queryAccessibleInterface(widget);
}

// Everything a screen reader reads through the text interface.
QString accessibleText(QWidget* widget) {
    // A missing text interface yields a placeholder, so a failed comparison prints rather than
    // dereferencing null.
    QAccessibleTextInterface* text = accessible(widget)->textInterface();
    return text == nullptr ? QStringLiteral("<no text interface>")
                           : text->text(0, text->characterCount());
}

TEST(AccessibleValueTest, ThePortFieldReportsThePortInDecimal) {
    QWidget window;
    // The window is the parent and owns the control, so no explicit delete is needed.
    auto* control = new TCPPort(502, 502, &window);
    QLineEdit* field = control->field();
    showAndFocus(window, field);
    QAccessibleInterface* face = accessible(field);
    ASSERT_NE(face, nullptr);
    EXPECT_NE(dynamic_cast<AccessibleLineEdit*>(face), nullptr);
    EXPECT_EQ(face->role(), QAccessible::EditableText);
    EXPECT_EQ(face->text(QAccessible::Name), "TCP Port");
    EXPECT_EQ(face->text(QAccessible::Description),
              "TCP port number on which endpoint is listening for connections");
    EXPECT_EQ(face->text(QAccessible::Value), "502");
    EXPECT_TRUE(face->state().editable);

    // While the text says "080" or nothing, the value is the port.
    field->setText("080");
    EXPECT_EQ(accessibleText(field), "080");
    // The reported value is the parsed number, so the leading zero is gone, and after clear() the
    // last valid port remains.
    EXPECT_EQ(face->text(QAccessible::Value), "80");
    ASSERT_NE(face->valueInterface(), nullptr);
    EXPECT_EQ(face->valueInterface()->currentValue().toULongLong(), 80u);
    field->clear();
    EXPECT_EQ(face->text(QAccessible::Value), "80");
    control->setPort(65535);
    EXPECT_EQ(face->text(QAccessible::Value), "65535");
}

TEST(AccessibleValueTest, EditsFromAssistiveToolsAreCheckedLikeKeystrokes) {
    QWidget window;
    auto* control = new TCPPort(502, 502, &window);
    QLineEdit* field = control->field();
    showAndFocus(window, field);
    QAccessibleEditableTextInterface* editable = accessible(field)->editableTextInterface();
    ASSERT_NE(editable, nullptr);

    // Offset 3 is the end of "502"; the "x" is rejected and the text stays unchanged.
    editable->insertText(3, "x");
    EXPECT_EQ(field->text(), "502");
    editable->replaceText(0, 3, "1502");
    EXPECT_EQ(field->text(), "1502");
    EXPECT_EQ(control->port(), 1502);
    // Deleting the leading "1" of "1502" leaves "502", a valid port.
    editable->deleteText(0, 1);
    EXPECT_EQ(control->port(), 502);
    // 99999 exceeds the largest port, 65535, so the text stays "502".
    accessible(field)->setText(QAccessible::Value, "99999");
    EXPECT_EQ(field->text(), "502");
}

TEST(AccessibleValueTest, TheTextInterfaceFollowsTheField) {
    QWidget window;
    auto* field = new HexadecimalTextField(16, 0xBEEF, &window);
    showAndFocus(window, field);
    QAccessibleTextInterface* text = accessible(field)->textInterface();
    ASSERT_NE(text, nullptr);
    // A 16-bit value 0xBEEF shows as "0xBEEF", six characters, so offsets 2 to 4 hold "BE".
    EXPECT_EQ(text->characterCount(), 6);
    EXPECT_EQ(text->text(2, 4), "BE");
    text->setSelection(0, 2, 4);
    EXPECT_EQ(field->selectedText(), "BE");
    EXPECT_EQ(text->selectionCount(), 1);
    int start = -1;
    int end = -1;
    text->selection(0, &start, &end);
    EXPECT_EQ(start, 2);
    EXPECT_EQ(end, 4);
    text->removeSelection(0);
    EXPECT_EQ(text->selectionCount(), 0);
    text->setCursorPosition(3);
    EXPECT_EQ(field->cursorPosition(), 3);

    // Character boxes run left to right, and a point inside one finds it.
    int previousRight = text->characterRect(0).left();
    for (int offset = 0; offset < 6; ++offset) {
        const QRect box = text->characterRect(offset);
        EXPECT_FALSE(box.isEmpty()) << offset;
        EXPECT_GE(box.left(), previousRight - 1) << offset;
        previousRight = box.right();
        EXPECT_EQ(text->offsetAtPoint(QPoint(box.left() + 1, box.center().y())), offset) << offset;
    }
    // Offset 6 is one past the last character, so no box exists for it.
    EXPECT_TRUE(text->characterRect(6).isNull());
}

TEST(AccessibleValueTest, AHexadecimalFieldCanReportItsNumberInDecimal) {
    HexadecimalTextField field(16, 0x10);
    // By default the value is the field's hex text and no numeric value interface is offered.
    EXPECT_EQ(accessible(&field)->text(QAccessible::Value), "0x0010");
    EXPECT_EQ(accessible(&field)->valueInterface(), nullptr);

    field.setAccessibleValueInDecimal(true);
    EXPECT_EQ(accessible(&field)->text(QAccessible::Value), "16");
    field.setValue(0xFFFF);
    EXPECT_EQ(accessible(&field)->text(QAccessible::Value), "65535");
    field.selectAll();
    // Typing "1f" over the selection gives 0x1F, reported as 31.
    QTest::keyClicks(&field, "1f");
    EXPECT_EQ(accessible(&field)->text(QAccessible::Value), "31");
}

// Qt 6.4 has no invalid-entry state: its "invalid" is "defunct" to a screen
// reader, which would take the field for gone. A red text says why instead.
TEST(AccessibleValueTest, ARedTextSaysWhyAndTheFieldStaysAlive) {
    // An 8-bit field holding 1; "Z" is not a hex digit, so the text becomes invalid.
    HexadecimalTextField field(8, 1);
    EXPECT_FALSE(accessible(&field)->state().invalid);
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Z);
    EXPECT_FALSE(accessible(&field)->state().invalid);
    EXPECT_TRUE(accessible(&field)->text(QAccessible::Description).startsWith("Invalid: "));
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_FALSE(accessible(&field)->text(QAccessible::Description).startsWith("Invalid: "));
}

TEST(AccessibleValueTest, TakesOverAFieldWhoseInterfaceQtMadeFirst) {
    // A plain QLineEdit, so Qt builds its own interface first and the test can check the
    // replacement.
    QLineEdit field("0x0001");
    QAccessibleInterface* before = accessible(&field);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(dynamic_cast<AccessibleLineEdit*>(before), nullptr);

    AccessibleValue::setValue(&field, 1);
    QAccessibleInterface* after = accessible(&field);
    EXPECT_NE(dynamic_cast<AccessibleLineEdit*>(after), nullptr);
    // The value is the number given to setValue while the visible text stays "0x0001".
    EXPECT_EQ(after->text(QAccessible::Value), "1");
    EXPECT_EQ(accessibleText(&field), "0x0001");
}

} // namespace
