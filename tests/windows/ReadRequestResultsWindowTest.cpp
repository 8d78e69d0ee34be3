/*
 * Drives ReadRequestResultsWindow against the real engine and a scripted FakeModbusServer,
 * checking what the window shows while a read runs and after each kind of result. Each test builds
 * Requests in the harness store and opens a window on one through the fixture. It then waits until
 * the window is idle before reading its parts through the probe. The fixtures differ only in
 * response time-out and busy waiting time, which lets time-out and busy cases end quickly. Beyond
 * results, the tests cover the header and its live updates, accessibility roles, plain-text
 * display, a deleted Request, closing during a run, and floating the window.
 */
#include "ResultsWindowProbe.h"

#include "engine/ExecutionManager.h"
#include "model/DBSchemaV1.h"
#include "widgets/Symbols.h"
#include "windows/WindowLevel.h"

#include <QPointer>

using namespace std::chrono_literals;
using DBSchemaV1::DBModelRequest;
using Script = FakeModbusServer::Script;
using Bytes = FakeModbusServer::Bytes;

namespace {

// Coils 0x0010 to 0x0012: on, off, on.
void readsThreeCoils(DBModelRequest& request) {
    // Coil reads use these two fields, while register reads use separate register fields. One
    // Request can therefore carry both sets, as the test that switches its Function relies on.
    request.setModBusStartAddress(0x0010);
    request.setModBusCoilQuantity(3);
}
// Reply PDU: function 1, byte count 1, then 0x05, whose lowest three bits give on, off, on for
// coils 0x0010 to 0x0012.
const Bytes threeCoils = {0x01, 0x01, 0x05};

// Registers 0x000A and 0x000B: 171 and 65535.
void readsTwoRegisters(DBModelRequest& request) {
    request.setModBusRegisterStartAddress(0x000A);
    request.setModBusRegisterQuantity(2);
}
// Function 3, byte count 4, then two big-endian registers: 0x00AB is 171 and 0xFFFF is 65535.
const Bytes twoRegisters = {0x03, 0x04, 0x00, 0xAB, 0xFF, 0xFF};

} // namespace

using ResultsWindow = ResultsWindowFixture;

// For runs that end in a time-out.
class QuickTimeouts : public ResultsWindowFixture {
protected:
    // A half-second time-out lets the row whose server never answers finish quickly.
    QuickTimeouts()
        : ResultsWindowFixture({.timeoutSeconds = 0.5}) {}
};

TEST_F(ResultsWindow, OpensWithTitleSizeAndHeaderAndReadsAtOnce) {
    // The 300 ms pause keeps the first read running, so the waiting state can be checked straight
    // after open().
    server.setDefaultScript(Script().receiveRequest().pause(300ms).reply(twoRegisters));
    DBModelRequest* shown = request(3, readsTwoRegisters);
    shown->setName(QStringLiteral("Tank levels"));
    open(shown);

    EXPECT_EQ(window->windowTitle(), QStringLiteral("Read Request Results"));
    // Only lower bounds are checked, since the layout may make the window larger.
    EXPECT_GE(window->width(), 464);
    EXPECT_GE(window->height(), 250);
    EXPECT_TRUE(window->isExecuting());
    EXPECT_EQ(probe->area(), QStringLiteral("waiting"));
    EXPECT_EQ(probe->text("waiting"), QStringLiteral("Waiting for results..."));
    // While a read runs, the button reads "Executing..." and is disabled, keeping its refresh
    // symbol.
    EXPECT_EQ(probe->refreshButton()->text(), QStringLiteral("Executing..."));
    EXPECT_FALSE(probe->refreshButton()->isEnabled());
    EXPECT_EQ(Symbols::tagOf(probe->refreshButton()), QStringLiteral("arrow.clockwise"));
    EXPECT_EQ(probe->text("requestName"), QStringLiteral("Tank levels"));
    saveScreenshot(window.get(), "results-waiting");

    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(probe->area(), QStringLiteral("registerMatrix"));
    EXPECT_EQ(probe->refreshButton()->text(), QStringLiteral("Refresh"));
    EXPECT_TRUE(probe->refreshButton()->isEnabled());
    EXPECT_EQ(server.connectionCount(), 1U);
    // Once the result has arrived, the engine holds no registration for the run.
    EXPECT_EQ(harness.engine().registeredCount(), 0U) << "a finished run is detached";
    saveScreenshot(window.get(), "results-registers");
}

// One row per case of a run's result, each from the real engine.
TEST_F(QuickTimeouts, EachKindOfResultShowsItsValuesOrItsLine) {
    struct Row {
        const char* name;
        std::uint8_t code;
        std::function<void(DBModelRequest&)> configure;
        std::function<void(FakeModbusServer&)> serve;
        const char* area;
        // When the failure is empty, no failure line is expected.
        QString failure; // a text ending in "…" is a lead-in
    };
    // Builds a server setup that answers every connection with one fixed PDU. The PDU is captured
    // by value, so it outlives this call.
    const auto replying = [](Bytes pdu) {
        return [pdu](FakeModbusServer& server) {
            server.setDefaultScript(Script().receiveRequest().reply(pdu));
        };
    };
    // An empty area means no values part is shown. The "invalid response" row answers a function 3
    // request with function 4, and the "timeout" row leaves its server without a script.
    const Row rows[] = {
        {"bits", 1, readsThreeCoils, replying(threeCoils), "coilGrid", {}},
        {"registers", 3, readsTwoRegisters, replying(twoRegisters), "registerMatrix", {}},
        // A "Read" Function whose answer is not read data.
        {"other data", 6,
         [](DBModelRequest& r) { r.function()->setRequestType(QStringLiteral("Read")); },
         replying({0x06, 0x00, 0x00, 0x00, 0x00}), "",
         "The response did not contain supported Read Request data."},
        {"exception", 3, {}, replying({0x83, 0x02}), "", "Modbus exception: 0x02"},
        {"invalid response", 3, {}, replying({0x04, 0x02, 0x00, 0x01}), "", "Invalid response: …"},
        {"timeout", 3, {}, [](FakeModbusServer&) {}, "", "The Request timed out."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own server and Device, so scripts and connection counts do not carry
        // over between rows.
        FakeModbusServer rowServer;
        row.serve(rowServer);
        auto* rowDevice = harness.store.device(rowServer.port());
        DBModelRequest* shown =
            harness.store.request(rowDevice, harness.store.function(row.code), row.configure);
        open(shown);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(probe->area(), QString::fromLatin1(row.area));
        // A failure ending in U+2026 is matched as a prefix: the ellipsis is chopped off, and the
        // shown text must start with the rest and be longer. An example is "Invalid response: "
        // followed by the engine's detail.
        if (row.failure.endsWith(QChar(0x2026))) {
            EXPECT_TRUE(probe->failure().startsWith(row.failure.chopped(1)))
                << probe->failure().toStdString();
            EXPECT_GT(probe->failure().size(), row.failure.size());
        } else {
            EXPECT_EQ(probe->failure(), row.failure);
        }
        // The window must go before rowServer is destroyed at the end of this pass.
        window.reset();
    }
}

TEST_F(ResultsWindow, ConnectionFailureGivesTheClientsTextAfterItsLeadIn) {
    // No server listens on this port, so the connection attempt fails inside the client.
    auto* refusing = harness.store.device(unusedLoopbackPort());
    open(harness.store.request(refusing, harness.store.function(3)));
    ASSERT_TRUE(waitIdle());
    EXPECT_TRUE(probe->failure().startsWith(QStringLiteral("Connection failed: ")))
        << probe->failure().toStdString();
    // "Connection failed: " has 19 characters, so the text must carry at least one character of
    // the client's own message.
    EXPECT_GT(probe->failure().size(), 19);
    EXPECT_EQ(probe->area(), QString());
    saveScreenshot(window.get(), "results-failure");
}

TEST_F(ResultsWindow, RequestWithoutDeviceIsReportedByTheEngine) {
    // The window still opens a Request with no Device; the engine, not the window, rejects the
    // run.
    DBModelRequest* shown = harness.store.request(nullptr, harness.store.function(3));
    open(shown);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(probe->failure(),
              QStringLiteral("Invalid Request: The Request has no Device assigned."));
    EXPECT_EQ(probe->text("deviceLine"), QStringLiteral("Device: Not assigned"));
}

// The other run's response time-out outlasts the time spent waiting in line.
class BusyResultsWindow : public ResultsWindowFixture {
protected:
    // The holder keeps the Device for up to 1.5 s while the shown run waits only 300 ms, so the
    // waiting pass ends with the busy time-out text.
    BusyResultsWindow()
        : ResultsWindowFixture({.timeoutSeconds = 1.5, .busyWaitingTime = 300ms}) {}
};

TEST_F(BusyResultsWindow, BusyDeviceWithAndWithoutWaiting) {
    // Another run holds the Device until its response time-out.
    server.setDefaultScript(Script().receiveRequest());
    DBModelRequest* holder = request(3);
    DBModelRequest* shown = request(3);

    for (const bool wait : {false, true}) {
        SCOPED_TRACE(wait);
        harness.waitOnModbusDeviceBusy = wait;
        // The holder runs detached, so no window follows it.
        const QUuid holding = harness.engine().startRequest(*holder);
        harness.engine().detachExecution(holding);
        // The server is shared by both passes, so the second pass's holder opens its second
        // connection. The window opens only once the holder is connected.
        ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == (wait ? 2U : 1U); }));
        open(shown);
        ASSERT_TRUE(waitIdle());
        EXPECT_EQ(probe->failure(), wait ? QStringLiteral("The Device remained busy for too long.")
                                         : QStringLiteral("The Device is busy."));
        window.reset();
        // Every run must end before the next pass, so the next holder finds the Device free.
        ASSERT_TRUE(waitUntil([&] { return harness.engine().registeredCount() == 0; }));
    }
}

// The window is built without open() and fed hand-written events, so the result comes only from
// this stream.
TEST_F(ResultsWindow, CancelledRunFromAScriptedStream) {
    DBModelRequest* shown = request(3);
    // Not shown: no read of its own starts.
    window = std::make_unique<ReadRequestResultsWindow>(harness.context(), harness.engine(),
                                                        shown->requestID());
    probe = std::make_unique<ResultsWindowProbe>(window.get());
    // The channel stands in for the engine: what is sent on it reaches the window through the
    // stream it follows.
    auto channel = std::make_shared<ExecutionEventChannel>();
    const QUuid executionID = QUuid::createUuid();
    window->follow(executionID, ExecutionEventStream(channel));
    EXPECT_TRUE(window->isExecuting());

    channel->send(ExecutionEvent::started());
    channel->send(ExecutionEvent::requestStarted(shown->requestID()));
    // Another Request's result is not this window's.
    channel->send(
        ExecutionEvent::requestCompleted(QUuid::createUuid(), RequestExecutionResult::timeout()));
    channel->send(
        ExecutionEvent::requestCompleted(shown->requestID(), RequestExecutionResult::cancelled()));
    // Finishing the stream ends the run for the window, which then no longer holds an execution
    // ID.
    channel->finish();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(probe->failure(), QStringLiteral("The Request was cancelled."));
    EXPECT_FALSE(window->executionID().has_value());
}

TEST_F(QuickTimeouts, ValuesOfOneKindReplaceTheOtherAndFailuresKeepThem) {
    // These scripts answer the first two connections in order; every later connection gets the
    // default script, which never replies.
    server.addConnectionScript(Script().receiveRequest().reply(threeCoils));
    server.addConnectionScript(Script().receiveRequest().reply(twoRegisters));
    server.setDefaultScript(Script().receiveRequest()); // then silence: a time-out
    // The Request starts as a coil read. Because both field sets are filled, it can read registers
    // once its Function becomes 3.
    DBModelRequest* shown = request(1, [](DBModelRequest& r) {
        readsThreeCoils(r);
        readsTwoRegisters(r);
    });
    open(shown);
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(probe->area(), QStringLiteral("coilGrid"));
    saveScreenshot(window.get(), "results-coils");

    // Changing the Function in the store takes effect on the next startExecution.
    shown->setFunction(harness.store.function(3));
    window->startExecution();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(probe->area(), QStringLiteral("registerMatrix"));
    EXPECT_EQ(probe->failure(), QString());

    // The third run times out. The register values stay on screen and only the failure line is
    // added.
    window->startExecution();
    EXPECT_EQ(probe->area(), QStringLiteral("registerMatrix")) << "values stay during a run";
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(probe->area(), QStringLiteral("registerMatrix"));
    EXPECT_EQ(probe->failure(), QStringLiteral("The Request timed out."));
    saveScreenshot(window.get(), "results-registers-then-timeout");
}

TEST_F(ResultsWindow, OnlyEnabledReadRequestsRunAndNothingIsSent) {
    struct Row {
        const char* name;
        std::function<void(DBModelRequest&)> spoil;
    };
    // Each row breaks one condition. In the "read" row, the lowercase type is rejected too, so the
    // type must be exactly "Read".
    const Row rows[] = {
        {"disabled",
         [](DBModelRequest& r) {
             r.setEnabled(false);
         }},
        {"no Function",
         [](DBModelRequest& r) {
             r.setFunction(nullptr);
         }},
        {"Write",
         [](DBModelRequest& r) {
             r.function()->setRequestType(QStringLiteral("Write"));
         }},
        {"read",
         [](DBModelRequest& r) {
             r.function()->setRequestType(QStringLiteral("read"));
         }},
    };
    server.setDefaultScript(Script().receiveRequest().reply(twoRegisters));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DBModelRequest* shown = request(3);
        row.spoil(*shown);
        open(shown);
        // Nothing starts on open.
        EXPECT_FALSE(window->isExecuting());
        EXPECT_EQ(probe->failure(), QStringLiteral("This is not an enabled Read Request."));
        EXPECT_FALSE(probe->refreshButton()->isEnabled());
        // A manual start is ignored as well: after 50 ms the server has still seen no connection.
        window->startExecution();
        runEventsFor(50ms);
        EXPECT_EQ(server.connectionCount(), 0U);
        window.reset();
    }
}

TEST_F(ResultsWindow, HeaderNamesTheDeviceAndTheFunctionOrSaysNotAssigned) {
    server.setDefaultScript(Script().receiveRequest().reply(twoRegisters));
    DBModelRequest* shown = request(3);
    // The name is set after the Request is created, so the header reads the Device's current name
    // on open.
    device->setName(QStringLiteral("Boiler PLC"));
    shown->function()->setName(QStringLiteral("Read Holding Registers"));
    open(shown);
    EXPECT_EQ(probe->text("deviceLine"), QStringLiteral("Device: Boiler PLC"));
    EXPECT_EQ(probe->text("functionLine"),
              QStringLiteral("Function: 0x03, Read Holding Registers"));

    // Edits elsewhere show at once.
    device->setName(QStringLiteral("Boiler"));
    // The rename reaches the header without reopening. waitUntil is used because the update may
    // arrive through the event loop.
    EXPECT_TRUE(waitUntil([&] { return probe->text("deviceLine") == "Device: Boiler"; }));
    shown->setDevice(nullptr);
    shown->setFunction(nullptr);
    EXPECT_TRUE(waitUntil([&] { return probe->text("deviceLine") == "Device: Not assigned"; }));
    // Without a Function, the line reads just "Not assigned", with no "Function: " lead-in, unlike
    // the device line.
    EXPECT_EQ(probe->text("functionLine"), QStringLiteral("Not assigned"));
}

// A screen reader hears the header as what it is: the Request's name as a
// heading and the two lines under it as labels, each named by the text it
// shows (not an unnamed text with parts of its own); and it hears a rename.
TEST_F(ResultsWindow, ScreenReadersHearTheHeaderAsAHeadingAndLabels) {
    server.setDefaultScript(Script().receiveRequest().reply(twoRegisters));
    DBModelRequest* shown = request(3);
    shown->setName(QStringLiteral("Tank levels"));
    device->setName(QStringLiteral("Boiler PLC"));
    shown->function()->setName(QStringLiteral("Read Holding Registers"));
    open(shown);

    // Each header part is paired with the accessible role and name a screen reader should get.
    const struct {
        const char* part;
        QAccessible::Role role;
        QString name;
    } lines[] = {
        {"requestName", QAccessible::Heading, QStringLiteral("Tank levels")},
        {"deviceLine", QAccessible::StaticText, QStringLiteral("Device: Boiler PLC")},
        {"functionLine", QAccessible::StaticText,
         QStringLiteral("Function: 0x03, Read Holding Registers")},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.part);
        auto* text = probe->part<WrappingLabel>(line.part);
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(text);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->role(), line.role);
        EXPECT_EQ(node->text(QAccessible::Name), line.name);
        EXPECT_EQ(node->text(QAccessible::Name), text->text()) << "the shown text";
        // No children: the label is one node rather than text split into sub-parts.
        EXPECT_EQ(node->childCount(), 0);
        // Found where a screen reader walks.
        EXPECT_TRUE(accessibleDescendants(window.get()).contains(node));
    }
    // The Request's name is the window's only heading.
    EXPECT_EQ(shownAccessibleNames(window.get(), QAccessible::Heading),
              QStringList{QStringLiteral("Tank levels")});

    // A rename in the store must reach the accessible heading too.
    shown->setName(QStringLiteral("Tank level"));
    EXPECT_TRUE(waitUntil([&] {
        return shownAccessibleNames(window.get(), QAccessible::Heading) ==
               QStringList{QStringLiteral("Tank level")};
    }));
}

TEST_F(ResultsWindow, TextThatLooksLikeMarkupIsShownAsWritten) {
    server.setDefaultScript(Script().receiveRequest().reply(twoRegisters));
    DBModelRequest* shown = request(3);
    // These names would render as bold text or an image if they were read as rich text.
    shown->setName(QStringLiteral("<b>x</b>"));
    device->setName(QStringLiteral("<img src=x>"));
    open(shown);
    // Drawn as plain text: what the label holds is what shows.
    EXPECT_EQ(probe->part<WrappingLabel>("requestName")->text(), QStringLiteral("<b>x</b>"));
    EXPECT_EQ(probe->part<WrappingLabel>("deviceLine")->text(),
              QStringLiteral("Device: <img src=x>"));
    // Every label with text must use a format other than RichText or AutoText; AutoText could
    // treat such names as markup.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty()) {
            continue; // a symbol
        }
        EXPECT_NE(label->textFormat(), Qt::RichText) << label->objectName().toStdString();
        EXPECT_NE(label->textFormat(), Qt::AutoText) << label->text().toStdString();
    }
}

TEST_F(ResultsWindow, DeletedRequestShowsNotFoundAndTheRunEndsUnseen) {
    server.setDefaultScript(Script().receiveRequest().pause(500ms).reply(twoRegisters));
    DBModelRequest* shown = request(3, [](DBModelRequest& r) {
        readsTwoRegisters(r);
        r.setAutomaticRefreshEnabled(true);
    });
    // Automatic refresh is on, so the window counts as refreshing from the moment it opens.
    open(shown);
    EXPECT_TRUE(window->isRefreshing());
    // The Request is deleted while its first read is still inside the server's 500 ms pause.
    harness.context().deleteObject(shown);
    EXPECT_TRUE(waitUntil([&] { return probe->shows("notFound"); }));
    EXPECT_FALSE(probe->shows("requestName"));
    EXPECT_FALSE(window->isRefreshing()) << "a deleted Request counts as refresh turned off";
    ASSERT_TRUE(waitIdle());
    // That read still ends, and nothing is left registered with the engine.
    EXPECT_EQ(harness.engine().registeredCount(), 0U);
    saveScreenshot(window.get(), "results-not-found");
}

TEST_F(ResultsWindow, ClosingDuringARunDetachesItAndReopeningReadsAtOnce) {
    server.setDefaultScript(Script().receiveRequest().pause(500ms).reply(twoRegisters));
    DBModelRequest* shown = request(3, readsTwoRegisters);
    open(shown);
    // The read is dereferenced only after the server has a connection, which means the read has
    // started and has an execution ID.
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 1U; }));
    const QUuid running = *window->executionID();

    // Closing stops the window from following the read, but the engine keeps running it.
    window->close();
    EXPECT_FALSE(window->isExecuting());
    EXPECT_TRUE(harness.engine().isRegistered(running)) << "the run goes on unobserved";
    window.reset();
    // The server sees the client close its connection after having received the request, so the
    // run carried on without a window.
    ASSERT_TRUE(waitUntil([&] { return server.connection(0).peerClosedAt.has_value(); }));
    EXPECT_EQ(server.connection(0).requests.size(), 1U) << "the server still got the request";
    ASSERT_TRUE(waitUntil([&] { return harness.engine().registeredCount() == 0; }));

    // Reopening the same Request starts a new read at once, which makes the server's second
    // connection.
    open(shown);
    EXPECT_TRUE(window->isExecuting());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(server.connectionCount(), 2U);
    EXPECT_EQ(probe->area(), QStringLiteral("registerMatrix"));
}

TEST_F(ResultsWindow, FloatingBeforeAndAfterTheFirstShowNeitherReadsNorDetaches) {
    server.setDefaultScript(Script().receiveRequest().pause(300ms).reply(twoRegisters));
    DBModelRequest* shown = request(3, readsTwoRegisters);
    window = std::make_unique<ReadRequestResultsWindow>(harness.context(), harness.engine(),
                                                        shown->requestID());
    probe = std::make_unique<ResultsWindowProbe>(window.get());
    auto* button = window->findChild<FloatWindowButton*>();
    ASSERT_NE(button, nullptr);
    // A click before the first show only records the floating choice; the window level is applied
    // once the window is shown.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(window->isFloating());
    EXPECT_FALSE(WindowLevel::isFloating(window.get()))
        << "nothing applies before the window is known";

    // Showing applies the floating level and starts the read, since open() is not used here.
    window->show();
    EXPECT_TRUE(WindowLevel::isFloating(window.get()));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isExecuting());
    const QUuid running = *window->executionID();

    // Toggling the level twice neither starts a new read nor detaches the running one.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(WindowLevel::isFloating(window.get()));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(WindowLevel::isFloating(window.get()));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->executionID(), running) << "the run is still followed";
    ASSERT_TRUE(waitIdle());
    runEventsFor(100ms);
    EXPECT_EQ(probe->failure(), QString());
    // Only one connection was made, so showing and toggling together started exactly one read.
    EXPECT_EQ(server.connectionCount(), 1U);
    EXPECT_EQ(probe->area(), QStringLiteral("registerMatrix"));
}
