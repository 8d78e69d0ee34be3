// A panel against a Modbus server no one here wrote (Debian's pymodbus): one
// Write Request and one Macro of two writes, pressed in the window, change
// the server's registers as configured.
#include "windows/PanelItemBadge.h"
#include "windows/PanelItemButton.h"
#include "windows/PanelTestSupport.h"
#include "windows/WriteRequestWindow.h"

#include "modbus/ModbusTCPClient.h"
#include "support/EngineHarness.h"
#include "support/PymodbusServer.h"
#include "support/TaskRunner.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// The badge symbol of the button with this label, empty without one.
QString badgeOf(QWidget* window, const QString& label) {
    auto* button = findByAccessibleName<PanelItemButton>(window, label);
    return button == nullptr || button->badge()->isHidden() ? QString() : button->badge()->symbol();
}

} // namespace

TEST(WriteRequestPanelPeer, AWriteAndAMacroReachTheServer) {
    PymodbusServer server;
    PymodbusServer::Configuration configuration;
    configuration.holdingRegisters = std::vector<std::uint16_t>(8, 0);
    ASSERT_TRUE(server.start(configuration)) << server.errorText();

    EngineHarness harness({.timeoutSeconds = 3.0});
    // The Macro is pressed while the single write still holds the Device.
    harness.waitOnModbusDeviceBusy = true;
    PanelStore store(harness.store);
    auto* device = store.device(server.port());
    auto* single = store.writeRequest(device, "Set 1");
    auto* second = store.writeRequest(device, "Set 2");
    second->setModBusRegisterAddress(2);
    second->setModBusRegisterValue(7);
    auto* third = store.writeRequest(device, "Set 3");
    third->setModBusRegisterAddress(3);
    third->setModBusRegisterValue(0xBEEF);
    auto* panel = store.panel("Peer");
    store.item(panel, single, 0);
    store.item(panel, store.macro("Set 2 and 3", {second, third}, 100), 1);

    {
        WriteRequestWindow window(harness.context(), harness.engine(), panel->panelID());
        window.show();
        QTest::mouseClick(findByAccessibleName<PanelItemButton>(&window, "Set 1"), Qt::LeftButton);
        QTest::mouseClick(findByAccessibleName<PanelItemButton>(&window, "Set 2 and 3"),
                          Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return badgeOf(&window, "Set 1") == "checkmark"; }));
        EXPECT_TRUE(waitUntil([&] { return badgeOf(&window, "Set 2 and 3") == "checkmark"; }));
    }
    letClosedPanelWindowsFinish();

    ModbusTCPClient client(ModbusTCPClientConfiguration{3.0, 3.0});
    const auto read = runTask(
        client.performTransaction(ModbusTCPRequest{ModbusTCPEndpoint{"127.0.0.1", server.port(), 1},
                                                   {0x03, 0x00, 0x00, 0x00, 0x04}}),
        10s);
    ASSERT_TRUE(read.has_value());
    const auto* success = read->get<ModbusTCPResult::Success>();
    ASSERT_NE(success, nullptr) << describe(*read);
    EXPECT_EQ(success->response.pdu, (std::vector<std::uint8_t>{0x03, 0x08, 0x00, 0x00, 0x00, 0x2A,
                                                                0x00, 0x07, 0xBE, 0xEF}));
}
