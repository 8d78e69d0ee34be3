/*
 * Tests TCPPort, a control pairing a QLineEdit with a Stepper for a port from 1 to 65535, built in
 * every test here with 502 as its default port. parse accepts only ASCII digits in that range. The
 * field undoes any keystroke or paste whose text would not parse, except emptying it, and each
 * accepted edit emits portEdited at once. An empty field takes the default port on Return, on
 * disabling, and one event-loop turn after a focus loss that isn't to a popup or another window.
 * Stepper clicks and the Up and Down keys step from the held port and rewrite the text.
 */
#include "fields/TCPPort.h"

#include "fields/Stepper.h"

#include "FieldTestSupport.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace {

using Ports = std::vector<std::uint16_t>;

// Every port the spy recorded from portEdited, in the order of emission.
Ports written(const QSignalSpy& spy) {
    return spiedValues<std::uint16_t>(spy);
}

// "080" parses to 80, so leading zeros pass, but "0" and "000" are refused. So is each value above
// 65535, among them 4294967296, one past the 32-bit range, which must not wrap around to 0.
TEST(TCPPortParseTest, TakesOnlyAsciiDigitsFrom1To65535) {
    EXPECT_EQ(TCPPort::parse(u"502"), 502);
    EXPECT_EQ(TCPPort::parse(u"080"), 80);
    EXPECT_EQ(TCPPort::parse(u"1"), 1);
    EXPECT_EQ(TCPPort::parse(u"65535"), 65535);
    for (const char16_t* refused : {u"", u"0", u"000", u"65536", u"4294967296", u"99999999999",
                                    u" 502", u"+502", u"50.2", u"\u0665\u0660\u0662"}) {
        EXPECT_EQ(TCPPort::parse(QString::fromUtf16(refused)), std::nullopt)
            << QString::fromUtf16(refused).toStdString();
    }
    EXPECT_EQ(TCPPort::display(65535), "65535");
}

// A port control in a window of its own, with the focus in its field.
class TCPPortTest : public ::testing::Test {
protected:
    // Builds the control with the given port and 502 as default, focuses its field, and only then
    // starts the spy, so nothing emitted while building or focusing is counted.
    void make(std::uint16_t port) {
        control = new TCPPort(port, 502, &window);
        field = control->field();
        showAndFocus(window, field);
        spy.emplace(control, &TCPPort::portEdited);
    }

    void clear() { clearField(field); }

    // Empties the field, types 80 and puts a 0 in front of it.
    void type080() {
        // The zero typed after Home turns "80" into "080", which still parses to 80 and so is
        // kept.
        clear();
        QTest::keyClicks(field, "80");
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_0);
    }

    QWidget window;
    TCPPort* control = nullptr;
    QLineEdit* field = nullptr;
    // An optional so the spy can be created in make, once the control exists.
    std::optional<QSignalSpy> spy;
};

// One refused key: name labels the test instance, character is the key sent.
struct RefusedKey {
    const char* name;
    char character;
};

void PrintTo(const RefusedKey& c, std::ostream* out) {
    *out << c.name;
}

class TCPPortRefusedKeyTest : public TCPPortTest,
                              public ::testing::WithParamInterface<RefusedKey> {};

// The cursor sits after the 5 when the refused character is typed. The undo restores "502" with
// the cursor still at 1, the port is unchanged and nothing is emitted.
TEST_P(TCPPortRefusedKeyTest, IsUndoneAtOnce) {
    make(502);
    QTest::keyClick(field, Qt::Key_Home);
    QTest::keyClick(field, Qt::Key_Right);
    QTest::keyClick(field, GetParam().character);
    EXPECT_EQ(field->text(), "502");
    EXPECT_EQ(field->cursorPosition(), 1);
    EXPECT_EQ(control->port(), 502);
    EXPECT_TRUE(spy->isEmpty());
}

// The lambda names each instance after its key, so a failure reads as letter, blank, plus and so
// on.
INSTANTIATE_TEST_SUITE_P(Keys, TCPPortRefusedKeyTest,
                         ::testing::Values(RefusedKey{"letter", 'a'}, RefusedKey{"blank", ' '},
                                           RefusedKey{"plus", '+'}, RefusedKey{"minus", '-'},
                                           RefusedKey{"point", '.'}),
                         [](const auto& info) { return std::string(info.param.name); });

// Clearing leaves the port at 502 and emits nothing. The 0 would make the text "0", which is
// refused, so the undo brings back "502", the last accepted text, not the empty one.
TEST_F(TCPPortTest, ZeroIntoAnEmptiedFieldBringsBackTheLastAcceptedText) {
    make(502);
    clear();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(control->port(), 502);
    QTest::keyClick(field, Qt::Key_0);
    EXPECT_EQ(field->text(), "502");
    EXPECT_EQ(control->port(), 502);
    EXPECT_TRUE(spy->isEmpty());
}

// Each digit makes a valid port and emits it: 6, 65, 655, 6553. A 6 would make 65536, one above
// the maximum, so it is undone with the cursor kept at the end. A 5 then makes 65535, the largest
// port.
TEST_F(TCPPortTest, EachAcceptedKeystrokeWritesAndOneBeyond65535IsUndone) {
    make(502);
    clear();
    QTest::keyClicks(field, "6553");
    EXPECT_EQ(written(*spy), (Ports{6, 65, 655, 6553}));
    QTest::keyClick(field, Qt::Key_6);
    EXPECT_EQ(field->text(), "6553");
    EXPECT_EQ(field->cursorPosition(), 4);
    QTest::keyClick(field, Qt::Key_5);
    EXPECT_EQ(field->text(), "65535");
    EXPECT_EQ(written(*spy), (Ports{6, 65, 655, 6553, 65535}));
}

// Each refused paste replaces the whole selected text and is undone to "502": a number too large,
// digits outside ASCII, and digits with blanks. "1502" is kept and emitted once.
TEST_F(TCPPortTest, PastedTextThatIsNoPortIsUndone) {
    make(502);
    for (const char16_t* pasted : {u"99999999999", u"\u0665\u0660\u0662", u"5 0 2"}) {
        QGuiApplication::clipboard()->setText(QString::fromUtf16(pasted));
        field->selectAll();
        QTest::keySequence(field, QKeySequence::Paste);
        EXPECT_EQ(field->text(), "502") << QString::fromUtf16(pasted).toStdString();
    }
    QGuiApplication::clipboard()->setText("1502");
    field->selectAll();
    QTest::keySequence(field, QKeySequence::Paste);
    EXPECT_EQ(field->text(), "1502");
    EXPECT_EQ(written(*spy), (Ports{1502}));
}

// Typing "80" emitted 8 and 80. The leading zero changes no value, so "080" becomes the last valid
// text with nothing emitted, and Return only rewrites both texts to "80".
TEST_F(TCPPortTest, ALeadingZeroIsKeptUntilReturn) {
    make(502);
    type080();
    EXPECT_EQ(field->text(), "080");
    EXPECT_EQ(control->lastValidText(), "080");
    EXPECT_EQ(control->port(), 80);
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "80");
    EXPECT_EQ(control->lastValidText(), "80");
    EXPECT_EQ(written(*spy), (Ports{8, 80}));
}

// Return in the emptied field sets the text to the default 502 and emits it once, though the
// control was built at 1502.
TEST_F(TCPPortTest, ReturnInAnEmptyFieldTakesTheDefaultPort) {
    make(1502);
    clear();
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(field->text(), "502");
    EXPECT_EQ(written(*spy), (Ports{502}));
}

// Right after the tab focus loss, the port and the empty text are unchanged. The default is
// committed on a later turn of the event loop, emitted once.
TEST_F(TCPPortTest, LeavingAnEmptyFieldTakesTheDefaultPortOneTurnLater) {
    make(1502);
    clear();
    sendFocusOut(field, Qt::TabFocusReason);
    EXPECT_EQ(control->port(), 1502);
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(processEventsUntil([&] { return control->port() == 502; }));
    EXPECT_EQ(field->text(), "502");
    EXPECT_EQ(written(*spy), (Ports{502}));
}

// Neither a popup nor a switch to another window commits the empty field, even after events are
// processed: the port stays 1502 and nothing is emitted.
TEST_F(TCPPortTest, AFocusLossToAPopupOrAnotherWindowCommitsNothing) {
    make(1502);
    clear();
    sendFocusOut(field, Qt::PopupFocusReason);
    sendFocusOut(field, Qt::ActiveWindowFocusReason);
    processSomeTurns();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(control->port(), 1502);
    EXPECT_TRUE(spy->isEmpty());
}

// The focus loss queues the commit, and the control is deleted in the same turn. The queued commit
// must go with it, so the lambda never writes 502 into boundPort.
TEST_F(TCPPortTest, TheQueuedCommitIsDroppedWithItsControl) {
    make(1502);
    // What the control is bound to: the port of the Device it was built for.
    std::uint16_t boundPort = 1502;
    QObject::connect(control, &TCPPort::portEdited, [&](std::uint16_t port) { boundPort = port; });
    clear();
    sendFocusOut(field, Qt::MouseFocusReason);
    // Another Device is selected in the same turn: the form, and with it the
    // control, is built anew.
    QPointer<TCPPort> gone(control);
    delete control;
    processSomeTurns();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(boundPort, 1502);
}

// At 65535, up changes nothing and emits nothing, and down gives 65534 and emits it. At 1, down
// stays at 1. From a typed "080", up steps from 80 to 81 and rewrites the text and the last valid
// text.
TEST_F(TCPPortTest, TheStepperStaysWithinTheRangeAndRewritesTheText) {
    make(65535);
    control->stepper()->upButton()->click();
    EXPECT_EQ(field->text(), "65535");
    control->stepper()->downButton()->click();
    EXPECT_EQ(field->text(), "65534");
    EXPECT_EQ(written(*spy), (Ports{65534}));

    // The spy is cleared here, and it is still empty after setPort and a step against the minimum,
    // so setPort emits nothing either.
    spy->clear();
    control->setPort(1);
    control->stepper()->downButton()->click();
    EXPECT_EQ(control->port(), 1);
    EXPECT_EQ(field->text(), "1");
    EXPECT_TRUE(spy->isEmpty());

    type080();
    control->stepper()->upButton()->click();
    EXPECT_EQ(field->text(), "81");
    EXPECT_EQ(control->lastValidText(), "81");
}

// The arrow keys keep the stepper's bounds: the second Up at 65535 and the second Down at 1 change
// and emit nothing.
TEST_F(TCPPortTest, UpAndDownInTheFieldStepAsTheStepperDoes) {
    make(65534);
    QTest::keyClick(field, Qt::Key_Up);
    QTest::keyClick(field, Qt::Key_Up); // at the maximum already
    EXPECT_EQ(field->text(), "65535");
    EXPECT_EQ(written(*spy), (Ports{65535}));

    spy->clear();
    control->setPort(2);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down); // at the minimum already
    EXPECT_EQ(control->port(), 1);
    EXPECT_EQ(field->text(), "1");
    EXPECT_EQ(written(*spy), (Ports{1}));

    // From a typed text, which the step rewrites; the keypad's arrows too.
    type080();
    QTest::keyClick(field, Qt::Key_Up, Qt::KeypadModifier);
    EXPECT_EQ(field->text(), "81");
    EXPECT_EQ(control->lastValidText(), "81");
    // With a modifier the arrows mean something else.
    QTest::keyClick(field, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(field->text(), "81");
    EXPECT_TRUE(field->hasFocus());
}

// setPort(600) changes the held port but leaves the text at "502"; the next step starts from 600
// and shows 601.
TEST_F(TCPPortTest, APortChangedElsewhereShowsAtTheNextStep) {
    make(502);
    control->setPort(600);
    EXPECT_EQ(field->text(), "502");
    control->stepper()->upButton()->click();
    EXPECT_EQ(field->text(), "601");
    EXPECT_EQ(written(*spy), (Ports{601}));
}

// Disabling an empty field commits the default at once and disables both the field and the
// stepper. Enabling again and processing events adds no second emission.
TEST_F(TCPPortTest, DisablingCommitsAnEmptyFieldToTheDefaultPort) {
    make(1502);
    clear();
    control->setEnabled(false);
    EXPECT_EQ(field->text(), "502");
    EXPECT_EQ(control->port(), 502);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(control->stepper()->isEnabled());
    // Enabling again commits nothing.
    control->setEnabled(true);
    processSomeTurns();
    EXPECT_EQ(written(*spy), (Ports{502}));
}

// The layout gap is the stepper's left edge minus the field's right edge: 4 pixels between a
// 70-pixel field and a 20-pixel stepper.
TEST_F(TCPPortTest, LaysOutA70PixelFieldAndA20PixelStepper) {
    make(502);
    EXPECT_EQ(field->width(), 70);
    EXPECT_EQ(control->stepper()->width(), 20);
    EXPECT_EQ(control->stepper()->x() - (field->x() + field->width()), 4);
    EXPECT_EQ(field->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignTrailing);
    EXPECT_EQ(field->placeholderText(), "TCP Port");
    EXPECT_EQ(field->accessibleName(), "TCP Port");
    EXPECT_EQ(field->accessibleDescription(),
              "TCP port number on which endpoint is listening for connections");
    EXPECT_EQ(control->stepper()->upButton()->accessibleName(), "Increase TCP Port");
    EXPECT_EQ(control->stepper()->downButton()->accessibleName(), "Decrease TCP Port");
}

} // namespace
