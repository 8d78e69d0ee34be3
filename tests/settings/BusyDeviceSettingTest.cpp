// "Wait for busy Modbus Device", switched in the settings window, decides
// what the real engine does with the next execution on a Device that is in
// use: the engine reads it from the windows' settings row at every start.
#include "settings/GeneralView.h"

#include "SettingsTestSupport.h"
#include "engine/EngineTestSupport.h"
#include "engine/ExecutionManager.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"

namespace {

struct BusyDeviceSettingTest : SettingsFixture {
    void SetUp() override {
        // The base setup runs first, since the row, the context and the logger used below come
        // from it.
        SettingsFixture::SetUp();
        // Each answer comes late enough for a second start to find the Device in use.
        server.setDefaultScript(FakeModbusServer::Script()
                                    .receiveRequest()
                                    .pause(answerDelay)
                                    .reply({0x03, 0x02, 0x00, 0x2A}));
        // One request to the fake server's port, with function 3 and one register.
        request = store.request(store.device(server.port()), store.function(3),
                                [](auto& r) { r.setModBusRegisterQuantity(1); });
        // The engine is made from the settings row, which it reads again at every start.
        engine = ExecutionManager::create(row);
        view = std::make_unique<GeneralView>(context(), logger);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        busySwitch = findByAccessibleName<QCheckBox>(view.get(), "Wait for busy Modbus Device");
        ASSERT_NE(busySwitch, nullptr);
    }

    // Starts the request, takes its event stream and reads it in the background.
    std::shared_ptr<StreamReader> start() {
        const QUuid id = engine->startRequest(*request);
        auto stream = engine->eventStream(id);
        EXPECT_TRUE(stream.has_value());
        return startReading(std::move(*stream));
    }

    static ExecutionResult finalResult(const StreamReader& reader) {
        // Without a Completed event as the last one, the test reports every event and returns
        // cancelled, so the comparisons that follow fail as well.
        if (reader.events.empty() || !reader.events.back().is<ExecutionEvent::Completed>()) {
            ADD_FAILURE() << "no completed event:" << describeAll(reader.events);
            return ExecutionResult::cancelled();
        }
        return reader.events.back().get<ExecutionEvent::Completed>()->result;
    }

    static constexpr std::chrono::milliseconds answerDelay{1500};
    FakeModbusServer server;
    DBSchemaV1::DBModelRequest* request = nullptr;
    std::unique_ptr<ExecutionManager> engine;
    std::unique_ptr<GeneralView> view;
    QCheckBox* busySwitch = nullptr;
};

} // namespace

TEST_F(BusyDeviceSettingTest, SwitchedOnASecondExecutionWaitsAndSwitchedOffItEndsBusyAtOnce) {
    // This click switches waiting on, as the assertion confirms.
    clickCheckBox(busySwitch);
    ASSERT_TRUE(row->waitOnModbusDeviceBusy());
    {
        auto first = start();
        auto second = start();
        ASSERT_TRUE(
            waitUntil([&] { return first->ended && second->ended; }, std::chrono::seconds(20)));
        EXPECT_EQ(finalResult(*first), ExecutionResult::success());
        EXPECT_EQ(finalResult(*second), ExecutionResult::success()) << describeAll(second->events);
        ASSERT_EQ(server.connectionCount(), 2u);
        // With waiting on, the second connection is accepted at least answerDelay after the first,
        // because the second execution waited for the first to let the Device go.
        EXPECT_GE(server.connection(1).acceptedAt - server.connection(0).acceptedAt, answerDelay)
            << "the second execution did not wait for the first to let the Device go";
    }

    clickCheckBox(busySwitch);
    // The second click switches waiting off.
    ASSERT_FALSE(row->waitOnModbusDeviceBusy());
    {
        auto first = start();
        auto second = start();
        ASSERT_TRUE(waitUntil([&] { return second->ended; }, std::chrono::seconds(20)));
        // The second execution has already ended while the first is still running, so its busy
        // result came without waiting for the Device.
        EXPECT_FALSE(first->ended) << "the busy answer waited for the Device";
        EXPECT_EQ(finalResult(*second),
                  ExecutionResult::requestFailed(request->requestID(),
                                                 RequestExecutionResult::deviceBusy()));
        ASSERT_TRUE(waitUntil([&] { return first->ended; }, std::chrono::seconds(20)));
        EXPECT_EQ(finalResult(*first), ExecutionResult::success());
    }
}
