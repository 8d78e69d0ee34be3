/*
 * Drives the Device editor form inside the Devices window with real focus, key and mouse events,
 * and checks that each edit is written straight into the stored DBModelDevice and that a change
 * made to the model shows up in the field. The fixture stores three Devices: Boiler with an IPv4
 * host, Pump with a host name, and Bad, whose host fails the check. It then shows the window as
 * the active one, because shortcuts and focus need a live active window. Tests choose a row by
 * clicking it and reach the fields through form(). The isRed helper ties the visible red text to
 * the accessible invalid reason, so every colour check also checks what a screen reader hears.
 */
#include "editors/Device.h"

#include "editors/Devices.h"
#include "editors/RecordSidebar.h"
#include "fields/AccessibleValue.h"
#include "fields/HexadecimalTextField.h"
#include "fields/Stepper.h"
#include "fields/TCPPort.h"

#include "EditorTestSupport.h"
#include "ManagerTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <cstdint>
#include <vector>

using namespace DBSchemaV1;

namespace {

// The Devices window over three stored Devices, shown and active.
class DeviceFormTest : public ::testing::Test {
protected:
    // The Devices are saved before the window is built over the context. A failed ASSERT here
    // stops the test before its body runs.
    void SetUp() override {
        auto& context = store.context();
        boiler = context.create<DBModelDevice>(QStringLiteral("Boiler"),
                                               QStringLiteral("192.168.1.200"), 1502, 1);
        pump = context.create<DBModelDevice>(QStringLiteral("Pump"), QStringLiteral("pump.lan"),
                                             5020, 17);
        // Bad's host carries a ":502" suffix, which the form rejects. Its expected reason, given
        // below, is "Neither an IP address nor a host name."
        bad = context.create<DBModelDevice>(QStringLiteral("Bad"), QStringLiteral("plc.lan:502"),
                                            502, 1);
        ASSERT_TRUE(context.save());
        window = std::make_unique<Devices>(context, log.logger);
        window->show();
        window->activateWindow();
        // Activation is requested twice over and then awaited, because the focus and key tests
        // need this window to be the active one.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    QStringList listed() const { return listedNames(*window); }
    void selectRow(const QString& name) { clickRow(*window, name); }

    // Returns null if no row is selected or if the current form is not a Device.
    Device* form() const { return qobject_cast<Device*>(window->form()); }

    // Gives the field the focus as a click would.
    static void focus(QWidget* field) {
        // Waits until the focus actually lands. A failed ASSERT inside this helper returns from
        // the helper only, not from the calling test.
        field->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(waitUntil([field] { return field->hasFocus(); }));
    }

    // What the user sees: red text; and what a screen reader is told.
    static bool isRed(QLineEdit* field) {
        // Red is judged against the parent's active text colour rather than a fixed red, so any
        // colour that differs from the parent's counts as red.
        const bool red = field->palette().color(QPalette::Active, QPalette::Text) !=
                         field->parentWidget()->palette().color(QPalette::Active, QPalette::Text);
        // This is a non-fatal check: if the colour and the accessible reason disagree, the
        // mismatch is reported, but the colour is still returned.
        EXPECT_EQ(red, !AccessibleValue::invalidReason(field).isEmpty());
        return red;
    }

    // The window is declared last, so it is destroyed first, before the log and the store it was
    // built from.
    EditorStore store;
    TestLog log;
    DBModelDevice* boiler = nullptr;
    DBModelDevice* pump = nullptr;
    DBModelDevice* bad = nullptr;
    std::unique_ptr<Devices> window;
};

} // namespace

TEST_F(DeviceFormTest, ShowsTheDeviceWithLabelsNamesAndHints) {
    selectRow(QStringLiteral("Boiler"));
    Device* device = form();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(&device->device(), boiler);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Device"));

    struct Expected {
        QLineEdit* field;
        const char* name;
        const char* label; // the row's label, or "" when the field has none of its own
        const char* hint;
        const char* placeholder;
        const char* text;
    };
    // The port's QLineEdit sits inside a port widget and has no buddy label of its own, so its
    // expected label is empty. The unit is shown as two-digit hex, so unit 1 reads "0x01".
    const std::vector<Expected> rows{
        {device->nameField(), "Name", "Name:", "Enter the name of this modbus device", "Required",
         "Boiler"},
        {device->hostField(), "FQDN or IP address", "FQDN or IP address: ",
         "Enter fully qualified domain name or IP address of Modbus TCP device",
         "e.g. plc01.example.com", "192.168.1.200"},
        {device->portField()->field(), "TCP Port", "",
         "TCP port number on which endpoint is listening for connections", "TCP Port", "1502"},
        {device->unitField(), "Modbus TCP Unit Identifier", "Modbus TCP Unit Identifier:", "",
         "Modbus TCP Unit ID", "0x01"},
    };
    const QList<QLabel*> labels = device->findChildren<QLabel*>();
    for (const Expected& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(findByAccessibleName<QLineEdit>(device, QString::fromUtf8(row.name)), row.field);
        EXPECT_EQ(row.field->accessibleDescription(), QString::fromUtf8(row.hint));
        EXPECT_EQ(row.field->placeholderText(), QString::fromUtf8(row.placeholder));
        EXPECT_EQ(row.field->text(), QString::fromUtf8(row.text));
        EXPECT_TRUE(row.field->isEnabled());
        // If no label names this field as its buddy, the label stays empty. If several do, the
        // last one found wins.
        QString label;
        for (QLabel* l : labels) {
            if (l->buddy() == row.field) {
                label = l->text();
            }
        }
        EXPECT_EQ(label, QString::fromUtf8(row.label));
    }
    QStringList texts;
    for (QLabel* l : labels) {
        texts << l->text();
    }
    EXPECT_TRUE(texts.contains("Note:"));
    EXPECT_TRUE(texts.contains("The default TCP Unit Identifer is suitable for most operations."));
    EXPECT_NE(findByAccessibleName<QToolButton>(device, "Increase Modbus TCP Unit Identifier"),
              nullptr);
    EXPECT_NE(findByAccessibleName<QToolButton>(device, "Decrease Modbus TCP Unit Identifier"),
              nullptr);
    // The default port is 502, not Boiler's stored 1502. It is the value an emptied port commits
    // later on.
    EXPECT_EQ(device->portField()->defaultPort(), 502);
}

TEST_F(DeviceFormTest, TheHostIsStoredAsTypedAndRedWhileTheCheckFails) {
    selectRow(QStringLiteral("Boiler"));
    QLineEdit* host = form()->hostField();
    EXPECT_FALSE(isRed(host));
    focus(host);

    // Clearing the field writes the empty text straight into the Device; the old endpoint is not
    // kept.
    clearField(host);
    EXPECT_EQ(boiler->modBusEndpoint(), QString());
    EXPECT_TRUE(isRed(host)) << "an empty host";

    // Key by key: red until the text reads as an address.
    const QString address = QStringLiteral("192.168.1.10");
    for (qsizetype typed = 1; typed <= address.size(); ++typed) {
        QTest::keyClick(host, address.at(typed - 1).toLatin1());
        const QString text = address.left(typed);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(boiler->modBusEndpoint(), text);
        EXPECT_EQ(isRed(host), text.size() < QStringLiteral("192.168.1.1").size());
    }
    EXPECT_EQ(form()->validModBusEndpoint().NetIDType, IPDeviceIDTypeenum::IPv4);

    // A trailing space is stored as typed and makes the host invalid.
    QTest::keyClick(host, Qt::Key_Space);
    EXPECT_EQ(boiler->modBusEndpoint(), QStringLiteral("192.168.1.10 ")) << "not trimmed";
    EXPECT_TRUE(isRed(host));
    EXPECT_FALSE(form()->validModBusEndpoint().isValid);

    // Leaving the field changes nothing of it.
    QTest::keyClick(host, Qt::Key_Tab);
    // Gives any work deferred to the loss of focus time to run. Both the stored host and the field
    // text still keep the trailing space.
    runEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(boiler->modBusEndpoint(), QStringLiteral("192.168.1.10 "));
    EXPECT_EQ(host->text(), QStringLiteral("192.168.1.10 "));
}

TEST_F(DeviceFormTest, WhileTheHostIsRedScreenReadersHearWhy) {
    selectRow(QStringLiteral("Boiler"));
    QLineEdit* host = form()->hostField();
    const QString hint =
        QStringLiteral("Enter fully qualified domain name or IP address of Modbus TCP device");
    // Reads the description through the accessibility interface, as a screen reader would.
    const auto description = [host] {
        return QAccessible::queryAccessibleInterface(host)->text(QAccessible::Description);
    };
    EXPECT_EQ(description(), hint);
    focus(host);

    const struct {
        const char* host;
        const char* why;
    } cases[] = {
        {"", "No host entered."},
        {"plc.lan:502", "Neither an IP address nor a host name."},
        {"plc.lan 2", "Contains a blank or a line break."},
        {"plc.lan", ""},
        {"10.0.0.1\n", "Contains a blank or a line break."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        // Selecting all and then inserting replaces the whole text in a single edit.
        host->selectAll();
        host->insert(QString::fromUtf8(c.host));
        const QString why = QString::fromUtf8(c.why);
        // For example, "plc.lan:502" expects "Invalid: Neither an IP address nor a host name. "
        // followed by the hint, while "plc.lan" expects the hint alone.
        const QString expected = why.isEmpty() ? hint : "Invalid: " + why + ' ' + hint;
        EXPECT_EQ(description(), expected);
        EXPECT_EQ(isRed(host), !why.isEmpty());
        // The accessible invalid state flag stays false; the reason reaches the reader only
        // through the description text.
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(host)->state().invalid);
    }
}

TEST_F(DeviceFormTest, AHostChangedElsewhereIsShownAndCheckedAgain) {
    selectRow(QStringLiteral("Pump"));
    QLineEdit* host = form()->hostField();
    EXPECT_EQ(form()->validModBusEndpoint().NetIDType, IPDeviceIDTypeenum::FQDN);
    EXPECT_FALSE(isRed(host));

    // A host set on the model from outside is shown in the field and checked again. "my_plc.lan"
    // fails the check, and "fe80::1" then passes as IPv6.
    pump->setModBusEndpoint(QStringLiteral("my_plc.lan"));
    EXPECT_EQ(host->text(), QStringLiteral("my_plc.lan"));
    EXPECT_TRUE(isRed(host));
    pump->setModBusEndpoint(QStringLiteral("fe80::1"));
    EXPECT_FALSE(isRed(host));
    EXPECT_EQ(form()->validModBusEndpoint().NetIDType, IPDeviceIDTypeenum::IPv6);
}

TEST_F(DeviceFormTest, SelectingADeviceChecksItsHostAtOnce) {
    selectRow(QStringLiteral("Bad"));
    // Before any event runs, so before the form is first painted.
    ASSERT_NE(form(), nullptr);
    // The check has already run when the form is built, so Bad reads red and its result equals a
    // default-constructed ValidateNetEndpointResult.
    EXPECT_TRUE(isRed(form()->hostField()));
    EXPECT_EQ(form()->validModBusEndpoint(), ValidateNetEndpointResult{});
    runEventsFor(std::chrono::milliseconds(100));
    saveScreenshot(window.get(), QStringLiteral("Devices-invalid-host"));

    selectRow(QStringLiteral("Boiler"));
    // Boiler's result is {true, IPv4}.
    EXPECT_FALSE(isRed(form()->hostField()));
    EXPECT_EQ(form()->validModBusEndpoint(),
              (ValidateNetEndpointResult{true, IPDeviceIDTypeenum::IPv4}));
    runEventsFor(std::chrono::milliseconds(100));
    saveScreenshot(window.get(), QStringLiteral("Devices-valid-host"));
    // The screenshots capture the layout at its minimum size hint and at 1100 by 600.
    window->resize(window->minimumSizeHint());
    runEventsFor(std::chrono::milliseconds(100));
    saveScreenshot(window.get(), QStringLiteral("Devices-valid-host-small"));
    window->resize(1100, 600);
    runEventsFor(std::chrono::milliseconds(100));
    saveScreenshot(window.get(), QStringLiteral("Devices-valid-host-large"));
}

// The unit wraps within a byte: 255 up gives 0, 0 down gives 255, and 17 up gives 18, shown as
// "0x12". The stepper's buttons take no focus, so the field keeps the focus and its text follows
// each click.
TEST_F(DeviceFormTest, TheUnitStepperWrapsAndTheFieldFollowsWhileFocused) {
    struct Step {
        std::uint8_t from;
        bool up;
        std::uint8_t to;
        const char* shown;
    };
    const std::vector<Step> steps{
        {255, true, 0, "0x00"},
        {0, false, 255, "0xFF"},
        {17, true, 18, "0x12"},
        {1, false, 0, "0x00"},
    };
    selectRow(QStringLiteral("Pump"));
    HexadecimalTextField* unit = form()->unitField();
    focus(unit);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.shown);
        // The model is reset before each click, and the form and stepper are fetched again each
        // time in case the form was replaced.
        pump->setModBusTCPUnit(step.from);
        Stepper* stepper = form()->unitStepper();
        QTest::mouseClick(step.up ? stepper->upButton() : stepper->downButton(), Qt::LeftButton);
        EXPECT_EQ(pump->modBusTCPUnit(), step.to);
        EXPECT_EQ(unit->text(), QString::fromLatin1(step.shown));
        EXPECT_TRUE(unit->hasFocus()) << "the stepper takes no focus";
    }
}

TEST_F(DeviceFormTest, UpAndDownInTheUnitFieldStepAsItsStepperDoes) {
    selectRow(QStringLiteral("Pump"));
    HexadecimalTextField* unit = form()->unitField();
    focus(unit);
    const struct {
        std::uint8_t from;
        Qt::Key key;
        std::uint8_t to;
        const char* shown;
    } steps[] = {
        {255, Qt::Key_Up, 0, "0x00"},
        {0, Qt::Key_Down, 255, "0xFF"},
        {17, Qt::Key_Up, 18, "0x12"},
        {1, Qt::Key_Down, 0, "0x00"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.shown);
        pump->setModBusTCPUnit(step.from);
        // Up and Down in the focused field step and wrap exactly as the stepper's buttons do.
        QTest::keyClick(unit, step.key);
        EXPECT_EQ(pump->modBusTCPUnit(), step.to);
        EXPECT_EQ(unit->text(), QString::fromLatin1(step.shown));
        EXPECT_TRUE(unit->hasFocus());
    }

    // The port field steps within 1 to 65535, the text rewritten each time.
    QLineEdit* port = form()->portField()->field();
    focus(port);
    QTest::keyClick(port, Qt::Key_Up);
    QTest::keyClick(port, Qt::Key_Up);
    QTest::keyClick(port, Qt::Key_Down);
    // 5020 up twice gives 5022, and one step down gives 5021.
    EXPECT_EQ(pump->modBusTCPPort(), 5021);
    EXPECT_EQ(port->text(), QStringLiteral("5021"));
}

TEST_F(DeviceFormTest, TypingAUnitTooLargeKeepsTheLastReadableNumber) {
    selectRow(QStringLiteral("Boiler"));
    HexadecimalTextField* unit = form()->unitField();
    std::vector<int> written;
    // The field is passed as the connection's context, so the handler stops once the field is
    // destroyed. Only writes to modBusTCPUnit are recorded.
    QObject::connect(boiler, &DBEntity::propertyChanged, unit, [&](const char* property) {
        if (QByteArray(property) == "modBusTCPUnit") {
            written.push_back(boiler->modBusTCPUnit());
        }
    });
    focus(unit);
    clearField(unit);
    QTest::keyClicks(unit, "0x1FF");
    // Only three writes occur: 0, 1 and 31 (0x1F). "0x1FF" is 511, more than a byte holds, so it
    // writes nothing and the Device keeps 31.
    EXPECT_EQ(written, (std::vector<int>{0, 1, 31}));
    EXPECT_EQ(boiler->modBusTCPUnit(), 31);
    EXPECT_EQ(unit->text(), QStringLiteral("0x1FF"));
    EXPECT_TRUE(isRed(unit));

    // Return rewrites the text to the last readable number, 0x1F, which clears the red.
    QTest::keyClick(unit, Qt::Key_Return);
    EXPECT_EQ(unit->text(), QStringLiteral("0x1F"));
    EXPECT_FALSE(isRed(unit));
    EXPECT_EQ(boiler->modBusTCPUnit(), 31);
}

TEST_F(DeviceFormTest, AnEmptiedPortCommitsTheDefaultPort) {
    struct Case {
        const char* name;
        Qt::Key key;
    };
    // Each pass commits an emptied port once with Return and once by tabbing away.
    for (const Case c : {Case{"Return", Qt::Key_Return}, Case{"Tab away", Qt::Key_Tab}}) {
        SCOPED_TRACE(c.name);
        // Another Device's form first: leaving this one commits its field.
        selectRow(QStringLiteral("Pump"));
        // Boiler is reset to 1502 while Pump's form is showing, because the previous pass left it
        // at 502.
        boiler->setModBusTCPPort(1502);
        selectRow(QStringLiteral("Boiler")); // a fresh form showing 1502
        QLineEdit* port = form()->portField()->field();
        ASSERT_EQ(port->text(), QStringLiteral("1502"));
        focus(port);
        clearField(port);
        EXPECT_EQ(boiler->modBusTCPPort(), 1502) << "an empty field writes nothing yet";
        QTest::keyClick(port, c.key);
        // Polls, since the commit may land after the key event returns. An emptied port commits
        // the default, 502.
        EXPECT_TRUE(waitUntil([&] { return boiler->modBusTCPPort() == 502; }));
        EXPECT_EQ(port->text(), QStringLiteral("502"));
    }

    // Typed digits are written as they come.
    QLineEdit* port = form()->portField()->field();
    focus(port);
    clearField(port);
    QTest::keyClicks(port, "8020");
    EXPECT_EQ(boiler->modBusTCPPort(), 8020);
    // "80200" exceeds 65535, so the digit is refused and both the text and the Device stay at
    // 8020.
    QTest::keyClick(port, Qt::Key_0); // 80200 is no port
    EXPECT_EQ(port->text(), QStringLiteral("8020"));
    EXPECT_EQ(boiler->modBusTCPPort(), 8020);
}

// The port field commits one event-loop turn after it loses the focus; the
// click in the list puts another Device's form in its place before that
// turn. The field commits as its form goes, into its own Device only.
TEST_F(DeviceFormTest, AnEmptiedPortLeftForAnotherDeviceCommitsItsDefaultToItsOwnDevice) {
    selectRow(QStringLiteral("Boiler"));
    // A QPointer becomes null when the field is destroyed, so the check below can read it without
    // touching a freed widget.
    QPointer<QLineEdit> port = form()->portField()->field();
    focus(port);
    clearField(port);

    selectRow(QStringLiteral("Pump"));
    EXPECT_TRUE(port.isNull()) << "the old form is gone at once";
    EXPECT_EQ(boiler->modBusTCPPort(), 502) << "an emptied port commits the default";
    // Letting the deferred turn run changes nothing more: Boiler keeps 502 and Pump keeps 5020, so
    // the pending commit does not reach the new form's Device.
    runEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(boiler->modBusTCPPort(), 502);
    EXPECT_EQ(pump->modBusTCPPort(), 5020);
    ASSERT_NE(form(), nullptr);
    EXPECT_EQ(&form()->device(), pump);
    EXPECT_EQ(form()->portField()->field()->text(), QStringLiteral("5020"));
}

TEST_F(DeviceFormTest, AnEmptyNameIsStoredWithThePromptShowing) {
    selectRow(QStringLiteral("Boiler"));
    QLineEdit* name = form()->nameField();
    focus(name);
    clearField(name);
    // An empty name is stored as empty rather than refused, and Boiler stays selected.
    EXPECT_EQ(boiler->name(), QString());
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Required"));
    EXPECT_EQ(window->selection(), boiler);
}

TEST_F(DeviceFormTest, ARenameReSortsTheListAndKeepsTheFocusAndSelection) {
    selectRow(QStringLiteral("Boiler"));
    Device* device = form();
    QLineEdit* name = device->nameField();
    focus(name);
    name->selectAll();
    QTest::keyClicks(name, "Zulu");
    EXPECT_EQ(boiler->name(), QStringLiteral("Zulu"));
    // "Zulu" sorts last, so Boiler's row moves to index 2.
    EXPECT_EQ(listed(), QStringList({"Bad", "Pump", "Zulu"}));
    EXPECT_EQ(window->selection(), boiler);
    EXPECT_EQ(window->list()->currentIndex().row(), 2);
    // The same form object means it was not rebuilt by the re-sort, which is why the name field
    // still has the focus.
    EXPECT_EQ(form(), device) << "the same form";
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(name->text(), QStringLiteral("Zulu"));
}
