/*
 * Tests ValueStepper, a spin-box-like control holding an unsigned 64-bit value, with the minimum
 * and maximum given to its constructor. Key presses and arrow clicks stop at the bounds and emit
 * stepped once per change. setValue emits nothing, and it may store a value outside the range,
 * which is shown and reported to accessibility as it is. From there the first step toward the
 * range lands on the nearest bound. The shown text can't be typed into and never carries group
 * separators.
 */
#include "fields/ValueStepper.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyleOptionSpinBox>

namespace {

// Reads the text from the child QLineEdit, found by its type.
QString shownText(ValueStepper& stepper) {
    return stepper.findChild<QLineEdit*>()->text();
}

// Clicks the up or down arrow where the style draws it.
void clickArrow(ValueStepper& stepper, QStyle::SubControl arrow) {
    // The option is filled in as a spin box would fill it, with both arrows enabled, so the style
    // returns the rectangle where it draws the chosen arrow; the click lands at that rectangle's
    // centre.
    QStyleOptionSpinBox option;
    option.initFrom(&stepper);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.frame = true;
    option.buttonSymbols = stepper.buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect rect =
        stepper.style()->subControlRect(QStyle::CC_SpinBox, &option, arrow, &stepper);
    QTest::mouseClick(&stepper, Qt::LeftButton, {}, rect.center());
}

} // namespace

// From 4, PageUp would go ten up to 14 but stops at 10, and Up at 10 changes nothing. Twelve Down
// presses go from 10 to 1 in nine changes. Counting the PageUp, that makes ten signals, the first
// carrying 10 and the last 1.
TEST(ValueStepperTest, StepsStopAtTheBounds) {
    ValueStepper stepper(1, 10);
    QSignalSpy stepped(&stepper, &ValueStepper::stepped);
    stepper.setValue(4);
    EXPECT_EQ(stepped.count(), 0) << "setValue is not a user's step";

    QTest::keyClick(&stepper, Qt::Key_PageUp); // ten at once
    EXPECT_EQ(stepper.value(), 10u);
    QTest::keyClick(&stepper, Qt::Key_Up);
    EXPECT_EQ(stepper.value(), 10u);

    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(&stepper, Qt::Key_Down);
    }
    EXPECT_EQ(stepper.value(), 1u);
    EXPECT_EQ(shownText(stepper), QStringLiteral("1"));

    // One signal per change, none for a step against a bound.
    ASSERT_EQ(stepped.count(), 10);
    EXPECT_EQ(stepped.first().at(0).value<std::uint64_t>(), 10u);
    EXPECT_EQ(stepped.last().at(0).value<std::uint64_t>(), 1u);
}

// The stepper is shown and exposed so the mouse clicks reach it: 5, two downs to 3, one up to 4.
TEST(ValueStepperTest, ArrowsStepByOne) {
    ValueStepper stepper(1, 100);
    stepper.resize(stepper.sizeHint());
    stepper.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&stepper));
    stepper.setValue(5);
    clickArrow(stepper, QStyle::SC_SpinBoxDown);
    clickArrow(stepper, QStyle::SC_SpinBoxDown);
    EXPECT_EQ(stepper.value(), 3u);
    clickArrow(stepper, QStyle::SC_SpinBoxUp);
    EXPECT_EQ(stepper.value(), 4u);
}

// Within 1..100: from 500, Down goes to the maximum 100 and Up stays at 500. From 0, Up goes to
// the minimum 1 and Down stays at 0.
TEST(ValueStepperTest, ValueOutsideTheRangeIsShownAsItIsAndStepsToTheNearestBound) {
    struct Case {
        std::uint64_t stored;
        Qt::Key key;
        std::uint64_t after;
    };
    for (const Case& c : {Case{500, Qt::Key_Down, 100}, Case{500, Qt::Key_Up, 500},
                          Case{0, Qt::Key_Up, 1}, Case{0, Qt::Key_Down, 0}}) {
        SCOPED_TRACE(c.stored);
        ValueStepper stepper(1, 100);
        stepper.setValue(c.stored);
        EXPECT_EQ(stepper.value(), c.stored);
        EXPECT_EQ(shownText(stepper), QString::number(c.stored));
        // What a screen reader reads: the number and the range.
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&stepper);
        ASSERT_NE(accessible, nullptr);
        ASSERT_NE(accessible->valueInterface(), nullptr);
        EXPECT_EQ(accessible->valueInterface()->currentValue().toULongLong(), c.stored);
        EXPECT_EQ(accessible->valueInterface()->minimumValue().toULongLong(), 1u);
        EXPECT_EQ(accessible->valueInterface()->maximumValue().toULongLong(), 100u);
        QTest::keyClick(&stepper, c.key);
        EXPECT_EQ(stepper.value(), c.after);
    }
}

// 123456, above the maximum, is shown without any separator under a German locale. The typed "42"
// is ignored, so the value stays 7, and the size hint is at least as wide as the maximum's text
// "100".
TEST(ValueStepperTest, TextIsNeverEditableAndHasNoGroupSeparators) {
    ValueStepper stepper(1, 100);
    stepper.setLocale(QLocale(QLocale::German));
    stepper.setValue(123456);
    EXPECT_EQ(shownText(stepper), QStringLiteral("123456"));
    stepper.setValue(7);
    QTest::keyClicks(&stepper, QStringLiteral("42"));
    EXPECT_EQ(stepper.value(), 7u);
    EXPECT_EQ(shownText(stepper), QStringLiteral("7"));
    EXPECT_GE(stepper.sizeHint().width(),
              stepper.fontMetrics().horizontalAdvance(QStringLiteral("100")));
}
