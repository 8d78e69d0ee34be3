// A Read Request edited in the Request form, then opened in its results
// window, reads the range typed, from Debian's pymodbus server: on its own,
// and in the application's windows as a person makes and opens it.
#include "app/AppMenuCommands.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "editors/Requests.h"
#include "engine/EventLoopTask.h"
#include "windows/ReadRegisterMatrixView.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/ReadRequestWindowID.h"
#include "windows/ReadRequestsWindow.h"
#include "windows/RegisterMatrixModel.h"

#include "MenuTestSupport.h"
#include "editors/RequestFormTestSupport.h"
#include "support/EngineHarness.h"
#include "support/PymodbusServer.h"

#include <gtest/gtest.h>

#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

// Debian's pymodbus server, whose holding register at address a holds
// 0x1000 + a, and the real engine.
class RequestFormResultsTest : public ::testing::Test {
protected:
    // Fills holding registers 0 to 99 with 0x1000 plus their address, so the register at 0x20
    // holds 0x1020; if the server does not start, the ASSERT stops the test before it reads from
    // nothing.
    void SetUp() override {
        PymodbusServer::Configuration configuration;
        for (std::uint16_t address = 0; address < 100; ++address) {
            configuration.holdingRegisters.push_back(0x1000 + address);
        }
        ASSERT_TRUE(server.start(configuration)) << server.errorText();
    }

    // The register values the results window shows, once it shows some.
    static std::vector<std::uint16_t> registersShown(QMainWindow* results) {
        // A missing matrix or a wait that times out gives an empty vector, so the caller's
        // comparison with typedRange fails and shows both sides instead of dereferencing null.
        auto* matrix =
            results->findChild<ReadRegisterMatrixView*>(QStringLiteral("registerMatrix"));
        EXPECT_NE(matrix, nullptr);
        if (matrix == nullptr || !waitUntil([&] {
                // The read runs asynchronously, so the values appear only after the window has
                // been shown and the reply has come back.
                return matrix->isVisibleTo(results) && !matrix->matrixModel()->values().empty();
            })) {
            return {};
        }
        return matrix->matrixModel()->values();
    }

    // The runs a closed results window let go of end before the engine goes.
    void waitForTheEngineToSettle() {
        // Both counts must fall to zero so that no engine registration or suspended task outlives
        // the test and its harness.
        EXPECT_TRUE(waitUntil([&] { return harness.engine().registeredCount() == 0; }));
        EXPECT_TRUE(waitUntil([] { return EventLoopTask::running() == 0; }));
    }

    PymodbusServer server;
    // The short time-out keeps a read that gets no answer from holding the test up for long.
    EngineHarness harness{{.timeoutSeconds = 3.0}};
};

// Start "20" is read as 0x20 and quantity 5 spans 0x20 to 0x24; with the server's 0x1000 + address
// values that gives 0x1020 to 0x1024.
const std::vector<std::uint16_t> typedRange{0x1020, 0x1021, 0x1022, 0x1023, 0x1024};

// The row of `list` showing `text`, clicked as a person selects it.
void clickRow(QListView* list, const QString& text) {
    // Searches from row 0 for at most one exact match; the ASSERT requires exactly one and returns
    // from this void helper if there is none.
    const QModelIndexList found = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole,
                                                       text, 1, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << text.toStdString();
    // Scrolls first so that visualRect lies inside the viewport; the click at its centre would
    // miss a row that is off screen.
    list->scrollTo(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(found.first()).center());
}

TEST_F(RequestFormResultsTest, AResultsWindowReadsTheRangeTypedInTheForm) {
    // A function code 3 Request, which reads holding registers, on a Device at the server's port.
    auto* request =
        harness.store.request(harness.store.device(server.port()), harness.store.function(3));
    ShownRequestForm shown(harness.context(), *request);
    typeAndReturn(shown.startField(), "20");
    typeAndReturn(shown.quantityField(), "5");

    // The window is built directly, without the shell, and finds the Request by its ID, so it
    // reads what the form stored.
    auto window = std::make_unique<ReadRequestResultsWindow>(harness.context(), harness.engine(),
                                                             request->requestID());
    window->show();
    EXPECT_EQ(registersShown(window.get()), typedRange);

    // Destroying the window lets its runs go, and the settle then waits for them to end.
    window.reset();
    waitForTheEngineToSettle();
}

TEST_F(RequestFormResultsTest, ARequestMadeInTheRequestsWindowOpensFromTheReadRequestMenu) {
    // Functions 1, 3 and 16 give the form's function picker more than one choice, and the form
    // then picks code 3.
    harness.store.device(server.port());
    for (const std::uint8_t code : {1, 3, 16}) {
        harness.store.function(code);
    }
    AppShell shell(harness.context(), harness.engine());
    shell.launch();
    QMainWindow* launched = shell.registry().window(AppWindows::readRequestsWindow);
    ASSERT_NE(launched, nullptr);

    // Modbus Quillon > Settings... > Requests, then "Add Modbus request".
    QMenu* settings =
        submenu(topMenu(launched, AppMenuCommands::applicationMenu), QStringLiteral("Settings..."));
    ASSERT_NE(settings, nullptr);
    menuItem(settings, QStringLiteral("Requests"))->trigger();
    auto* requests = qobject_cast<Requests*>(shell.registry().window(AppWindows::requests));
    ASSERT_NE(requests, nullptr);
    QTest::mouseClick(requests->addButton(), Qt::LeftButton);
    // The new row appears only after a pass of the event loop, so the test waits for it before
    // clicking.
    ASSERT_TRUE(waitUntil([&] { return requests->list()->model()->rowCount() == 1; }));
    clickRow(requests->list(), QStringLiteral("New Request"));
    auto* form = qobject_cast<Request*>(requests->form());
    ASSERT_NE(form, nullptr);

    // Typed and picked in the form.
    typeAndReturn(findByAccessibleName<QLineEdit>(form, QStringLiteral("Name")),
                  QStringLiteral("Boiler temperatures"));
    pick(form->devicePicker(), QStringLiteral("Device"));
    pick(form->functionPicker(), QStringLiteral("Function 3"));
    auto* start =
        findByAccessibleName<HexadecimalTextField>(form, QStringLiteral("Starting address"));
    ASSERT_NE(start, nullptr);
    typeAndReturn(start, QStringLiteral("20"));
    typeAndReturn(form->findChild<QuantityField*>(), QStringLiteral("5"));

    // File > Read Request..., the Request chosen, "Open".
    menuItem(topMenu(requests, AppMenuCommands::fileMenu), QStringLiteral("Read Request..."))
        ->trigger();
    auto* chooser =
        qobject_cast<ReadRequestsWindow*>(shell.registry().window(AppWindows::readRequestsWindow));
    ASSERT_NE(chooser, nullptr);
    clickRow(chooser->findChild<QListView*>(), QStringLiteral("Boiler temperatures"));
    QTest::mouseClick(findByAccessibleName<QPushButton>(chooser, QStringLiteral("Open")),
                      Qt::LeftButton);

    // The Request is still selected in the Requests window, which gives the ID under which "Open"
    // registered the results window.
    DBSchemaV1::DBModelRequest* request = requests->selectedRequest();
    ASSERT_NE(request, nullptr);
    auto* results = qobject_cast<ReadRequestResultsWindow*>(shell.registry().groupWindow(
        AppWindows::readRequestResults, ReadRequestWindowID{request->requestID()}.toJson()));
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(registersShown(results), typedRange);
    // The screenshots are taken after the values are shown, so they capture the filled matrix.
    saveScreenshot(requests, QStringLiteral("requests-manager-with-form"));
    saveScreenshot(results, QStringLiteral("requests-manager-results"));

    // The QPointer turns null once the closed window is deleted; only after that can its runs end
    // and the engine settle.
    QPointer<QMainWindow> closing = results;
    results->close();
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    waitForTheEngineToSettle();
}

} // namespace
