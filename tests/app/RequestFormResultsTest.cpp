// A Read Request edited in the Request form, then opened in its results
// window, reads the range typed, from Debian's pymodbus server.
#include "windows/ReadRegisterMatrixView.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/RegisterMatrixModel.h"

#include "editors/RequestFormTestSupport.h"
#include "support/EngineHarness.h"
#include "support/PymodbusServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

TEST(RequestFormResultsTest, AResultsWindowReadsTheRangeTypedInTheForm) {
    PymodbusServer server;
    PymodbusServer::Configuration configuration;
    for (std::uint16_t address = 0; address < 100; ++address) {
        configuration.holdingRegisters.push_back(0x1000 + address);
    }
    ASSERT_TRUE(server.start(configuration)) << server.errorText();
    EngineHarness harness({.timeoutSeconds = 3.0});
    auto* request =
        harness.store.request(harness.store.device(server.port()), harness.store.function(3));

    ShownRequestForm shown(harness.context(), *request);
    typeAndReturn(shown.startField(), "20");
    typeAndReturn(shown.quantityField(), "5");

    auto window = std::make_unique<ReadRequestResultsWindow>(harness.context(), harness.engine(),
                                                             request->requestID());
    window->show();
    auto* matrix = window->findChild<ReadRegisterMatrixView*>(QStringLiteral("registerMatrix"));
    ASSERT_NE(matrix, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return matrix->isVisibleTo(window.get()) && !matrix->matrixModel()->values().empty();
    }));
    EXPECT_EQ(matrix->matrixModel()->values(),
              (std::vector<std::uint16_t>{0x1020, 0x1021, 0x1022, 0x1023, 0x1024}));
    EXPECT_EQ(matrix->model()->index(0, 0).data(ValueGridModel::AddressRole).toString(), "0x0020");

    window.reset();
    EXPECT_TRUE(waitUntil([&] { return harness.engine().registeredCount() == 0; }));
    EXPECT_TRUE(waitUntil([] { return ReadRequestResultsWindow::liveEventTasks() == 0; }));
}

} // namespace
