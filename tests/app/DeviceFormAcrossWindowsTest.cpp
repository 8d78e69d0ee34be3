// The Device form edits the same in-memory Device that an open results window
// shows and the engine reads: edits show there at once and apply from the
// next run.
#include "editors/Device.h"
#include "editors/Devices.h"
#include "fields/TCPPort.h"

#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"
#include "windows/ResultsWindowProbe.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace DBSchemaV1;
using Script = FakeModbusServer::Script;

namespace {

using DeviceFormAcrossWindowsTest = ResultsWindowFixture;

// Clears the field the way a user would, by focusing it, selecting all and pressing one Backspace,
// then types the text key by key, so the field receives real key events rather than a programmatic
// text change.
void typeInto(QLineEdit* field, const QString& text) {
    field->setFocus(Qt::MouseFocusReason);
    // An ASSERT here returns only from this helper, so the test itself carries on after a focus
    // failure, with the failure already recorded.
    ASSERT_TRUE(waitUntil([field] { return field->hasFocus(); }));
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
}

} // namespace

TEST_F(DeviceFormAcrossWindowsTest, ANameAndPortTypedInTheFormReachAnOpenResultsWindow) {
    // The default script gives every request the server receives the same fixed reply.
    server.setDefaultScript(Script().receiveRequest().reply({0x03, 0x04, 0x00, 0xAB, 0xFF, 0xFF}));
    DBModelRequest* shown = request(3, [](DBModelRequest& r) {
        r.setModBusRegisterStartAddress(0x000A);
        r.setModBusRegisterQuantity(2);
    });
    // Nothing listens where the Device points at first.
    device->setModBusTCPPort(unusedLoopbackPort());
    // With nothing listening, this first run must fail without reaching the server, so any later
    // connection can only come from the port typed into the form.
    open(shown);
    ASSERT_TRUE(waitIdle());
    EXPECT_FALSE(probe->failure().isEmpty());
    EXPECT_EQ(server.connectionCount(), 0U);

    FileLogger logger;
    // Built on the same harness context as the results window, so the form it shows edits the very
    // Device object that window displays.
    Devices devices(harness.context(), logger);
    devices.show();
    devices.activateWindow();
    QApplication::setActiveWindow(&devices);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&devices));
    devices.select(device);
    auto* form = qobject_cast<Device*>(devices.form());
    ASSERT_NE(form, nullptr);

    typeInto(form->nameField(), QStringLiteral("Boiler PLC"));
    // Polled, not checked once: the results window picks up the new name by itself, with no
    // refresh.
    EXPECT_TRUE(waitUntil([&] { return probe->text("deviceLine") == "Device: Boiler PLC"; }))
        << probe->text("deviceLine").toStdString();

    QLineEdit* port = form->portField()->field();
    typeInto(port, QString::number(server.port()));
    // Return commits the typed port; straight afterwards the shared Device already holds the
    // server's port.
    QTest::keyClick(port, Qt::Key_Return);
    EXPECT_EQ(device->modBusTCPPort(), server.port());

    window->activateWindow();
    // Refresh starts a new run, which is the first to read the new port.
    QTest::mouseClick(probe->refreshButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 1U; }));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(probe->failure(), QString());
    // A clean run shows the register matrix and no failure text.
    EXPECT_EQ(probe->area(), QStringLiteral("registerMatrix"));
}
