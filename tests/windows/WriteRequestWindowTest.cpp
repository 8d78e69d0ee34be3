// The panel window against the real engine and the scripted server: each
// outcome's badge, presses while an item runs, busy Devices, disabled and
// invalid items, the order of equal sequence numbers, the window's width, and
// what closing the window (also one whose panel was deleted) leaves behind.
// Scripted event streams stand in only for outcomes no server produces.
#include "windows/WriteRequestWindow.h"

#include "engine/ExecutionManager.h"
#include "widgets/ContentUnavailableView.h"
#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"
#include "windows/FloatWindowButton.h"
#include "windows/PanelItemBadge.h"
#include "windows/PanelItemButton.h"
#include "windows/PanelItemExecutions.h"
#include "windows/PanelTestSupport.h"
#include "windows/WindowLevel.h"

#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/ScreenFit.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVector3D>

#include <algorithm>
#include <map>
#include <memory>

using namespace std::chrono_literals;
using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelPanelItem;
using Kind = PanelItemExecutionState::Kind;

namespace {

// Walks the buttons in the order buttonsInOrder gives and returns the first whose accessible name
// equals the label, or nullptr when no button carries it; later tests rely on that nullptr to see
// a button gone or renamed.
PanelItemButton* buttonLabelled(QWidget* window, const QString& label) {
    for (auto* button : buttonsInOrder(window)) {
        if (button->accessibleName() == label) {
            return button;
        }
    }
    return nullptr;
}

// The symbol a button's badge shows, empty without a badge.
QString badgeOf(PanelItemButton* button) {
    // A null button and a hidden badge both give an empty string, so waits can compare against ""
    // without checking for the button first.
    return button == nullptr || button->badge()->isHidden() ? QString() : button->badge()->symbol();
}

// Builds a stream that is already complete: started, then completed with the given result, then
// finished. A reader sees the whole outcome at once and no Modbus traffic happens.
std::optional<ExecutionEventStream> scriptedStream(const ExecutionResult& result) {
    // Shared, so the channel outlives this function and lives as long as the returned stream uses
    // it.
    auto channel = std::make_shared<ExecutionEventChannel>();
    channel->send(ExecutionEvent::started());
    channel->send(ExecutionEvent::completed(result));
    channel->finish();
    return ExecutionEventStream(channel);
}

// Hands the window scripted streams while results are queued, the engine's
// stream otherwise.
struct StreamScript {
    // Installs a source that the window's executions consult once per execution. The lambda
    // captures this, so the StreamScript must outlive every press made while it is installed.
    explicit StreamScript(WriteRequestWindow& window, ExecutionManager& engine) {
        window.executions().setEventStreamSource(
            [this, &engine](const QUuid& id) -> std::optional<ExecutionEventStream> {
                // With nothing queued the engine's real stream is passed through, so only presses
                // made while a result is queued are scripted.
                if (results.empty()) {
                    return engine.eventStream(id);
                }
                // Results are used first in, first out; pushing one result just before a press
                // ties that result to that press.
                const ExecutionResult result = results.front();
                results.erase(results.begin());
                return scriptedStream(result);
            });
    }
    std::vector<ExecutionResult> results;
};

// How strongly `pixel` shows `colour` painted over `background`: 0 where only
// the background shows, 1 where the colour covers it; -1 when the pixel is no
// mix of the two.
double strengthOf(const QColor& pixel, const QColor& colour, const QColor& background) {
    // The colours become points in RGB space with the background as origin, so a blend of
    // background and colour lies on the line from the origin along towards.
    const QVector3D from(background.red(), background.green(), background.blue());
    const QVector3D towards = QVector3D(colour.red(), colour.green(), colour.blue()) - from;
    const QVector3D seen = QVector3D(pixel.red(), pixel.green(), pixel.blue()) - from;
    // When colour and background are the same there is no line to measure along, so every pixel
    // counts as no mix.
    if (towards.lengthSquared() == 0) {
        return -1;
    }
    // Projects the pixel onto the line. Example: background white (255,255,255), colour red
    // (255,0,0), pixel (255,128,128): towards is (0,-255,-255), seen is (0,-127,-127), strength is
    // 64770/130050, about 0.5.
    const float strength = QVector3D::dotProduct(seen, towards) / towards.lengthSquared();
    // A pixel more than 12 RGB units off the line is some third colour and gives -1. The strength
    // is not clamped, so a pixel beyond the colour can give more than 1.
    return (seen - strength * towards).length() > 12 ? -1 : strength;
}

// What the panel window draws where: each button filled with its item's
// colour (faded over the window when disabled), each shown outcome mark in its
// colour on a white disc, an invalid item's words in red.
void expectPanelDrawn(QWidget* window) {
    // One grab of the whole window, so every check below reads the same frame and needs rectIn to
    // place each child in the window's coordinates.
    const QImage drawn = window->grab().toImage();
    for (PanelItemButton* button : buttonsInOrder(window)) {
        SCOPED_TRACE(button->text().toStdString());
        const QRect rect = rectIn(button, window);
        const QColor colour = button->buttonStyle().colour;
        // The window shows at the corner, outside the rounded shape; the fill
        // at the leading end, clear of the label and the badge.
        const QColor background = drawn.pixelColor(rect.topLeft());
        // A 4 by 4 square, 16 pixels, starting 5 pixels in from the button's left edge and centred
        // vertically. Example: left 10 and centre y 40 give x 15 to 18 and y 38 to 41.
        const QRect fill(rect.left() + 5, rect.center().y() - 2, 4, 4);
        if (button->isEnabled()) {
            // All 16 pixels of the square must be near the button's colour, using the tolerance of
            // 3 passed to pixelsNear, so an enabled fill has to be solid.
            EXPECT_EQ(pixelsNear(drawn, fill, colour, 3), 16) << "the fill";
        } else {
            // A disabled fill is judged by its blend instead: its centre pixel must lie strictly
            // between 20% and 80% of the way from the window's background to the colour.
            const double strength = strengthOf(drawn.pixelColor(fill.center()), colour, background);
            EXPECT_GT(strength, 0.2) << "the fill is not drawn";
            EXPECT_LT(strength, 0.8) << "the fill is not faded";
        }
        PanelItemBadge* badge = button->badge();
        // Only shown badges are checked, so a button whose badge has gone needs no disc.
        if (badge->isVisible()) {
            const QRect disc = rectIn(badge, window);
            // Requiring more than 40 white pixels shows a disc is drawn behind the mark.
            EXPECT_GT(pixelsNear(drawn, disc, Qt::white), 40) << "the disc";
            int marked = 0;
            for (int y = disc.top(); y <= disc.bottom(); ++y) {
                for (int x = disc.left(); x <= disc.right(); ++x) {
                    // A pixel counts as part of the mark when it is at least half-way from white
                    // to the symbol's colour. More than 5 of them show the mark is drawn, whatever
                    // the symbol's shape.
                    marked +=
                        strengthOf(drawn.pixelColor(x, y), badge->symbolColour(), Qt::white) >= 0.5;
                }
            }
            EXPECT_GT(marked, 5) << "the mark";
        }
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        // Only visible labels with exactly this text are checked, and each must contain more than
        // 10 red pixels.
        if (label->isVisible() && label->text() == QStringLiteral("Invalid Panel Item")) {
            EXPECT_GT(pixelsNear(drawn, rectIn(label, window), NamedColours::red()), 10);
        }
    }
}

struct PanelWindowTest : ::testing::Test {
    // Runs after every test, so closed windows finish before the harness and store fields are
    // destroyed.
    void TearDown() override { letClosedPanelWindowsFinish(); }

    // Time-outs longer than every answer a test delays on purpose.
    EngineHarness harness{{.timeoutSeconds = 3.5, .busyWaitingTime = 300ms}};
    PanelStore store{harness.store};
    // Each test gets a fresh panel named "Pumps", which the heading test reads back.
    DBModelPanel* panel = store.panel(QStringLiteral("Pumps"));

    // Opens the given panel, or the fixture's own one when none is passed. The returned pointer
    // owns the window, which closes when it goes out of scope.
    std::unique_ptr<WriteRequestWindow> open(DBModelPanel* shown = nullptr) {
        auto window = std::make_unique<WriteRequestWindow>(
            harness.context(), harness.engine(), (shown != nullptr ? shown : panel)->panelID());
        window->show();
        return window;
    }
};

} // namespace

// Covers every outcome: one server echoes, one answers with a Modbus exception, one never answers
// and times out, one port refuses, one Macro is empty, and one press is scripted as cancelled.
TEST_F(PanelWindowTest, EachOutcomeShowsItsBadgeAndOnlySuccessGoesAway) {
    FakeModbusServer echo;
    echo.setDefaultScript(echoWrite());
    FakeModbusServer exception;
    // 0x86 is function 6 with the exception bit 0x80 set, and 0x02 is the exception code.
    exception.setDefaultScript(FakeModbusServer::Script().receiveRequest().reply({0x86, 0x02}));
    FakeModbusServer silent; // reads the request and never answers

    struct Case {
        QString label;
        QString symbol;
        QColor colour;
        QString words;
    };
    const std::vector<Case> cases{
        {"Success", "checkmark", NamedColours::green(), "succeeded"},
        {"Exception", "exclamationmark", NamedColours::red(), "failed"},
        {"Timeout", "exclamationmark", NamedColours::red(), "failed"},
        {"Refused", "exclamationmark", NamedColours::red(), "failed"},
        {"Empty Macro", "exclamationmark", NamedColours::red(), "failed"},
        {"Cancelled", "xmark", QColor(Qt::black), "cancelled"},
    };
    store.item(panel, store.writeRequest(store.device(echo.port()), "Success"), 0);
    store.item(panel, store.writeRequest(store.device(exception.port()), "Exception"), 1);
    store.item(panel, store.writeRequest(store.device(silent.port()), "Timeout"), 2);
    // Nothing listens on this port, so the connection is refused.
    store.item(panel, store.writeRequest(store.device(unusedLoopbackPort()), "Refused"), 3);
    store.item(panel, store.macro("Empty Macro"), 4);
    store.item(panel, store.macro("Cancelled"), 5);

    auto window = open();
    StreamScript script(*window, harness.engine());
    // What each button's badge showed, change by change.
    std::map<QString, QStringList> shown;
    QElapsedTimer successShown;
    qint64 successMilliseconds = -1;
    // Records each button's badge only when it differs from the last one recorded, so the history
    // holds changes, not repeats.
    QObject::connect(&window->executions(), &PanelItemExecutions::stateChanged, [&] {
        for (auto* button : buttonsInOrder(window.get())) {
            QStringList& history = shown[button->text()];
            if (history.isEmpty() || history.last() != badgeOf(button)) {
                history.append(badgeOf(button));
            }
        }
        // Times the success mark: the clock starts when the checkmark first appears and stops
        // once, when the badge next turns empty.
        const QString success = badgeOf(buttonLabelled(window.get(), "Success"));
        if (success == "checkmark" && !successShown.isValid()) {
            successShown.start();
        } else if (success.isEmpty() && successShown.isValid() && successMilliseconds < 0) {
            successMilliseconds = successShown.elapsed();
        }
    });

    for (const Case& c : cases) {
        // Only the Cancelled press gets a scripted stream, because the cancel result is queued
        // just before it; every earlier press finds the queue empty and uses the engine.
        if (c.label == "Cancelled") {
            script.results.push_back(ExecutionResult::cancelled());
        }
        QTest::mouseClick(buttonLabelled(window.get(), c.label), Qt::LeftButton);
    }
    // Checked right after the clicks, with no waiting, which shows a failing Macro's outcome is
    // set during the press itself.
    EXPECT_EQ(badgeOf(buttonLabelled(window.get(), "Empty Macro")), "exclamationmark")
        << "a Macro that fails its checks shows its outcome at once";

    const auto failuresShown = [&] {
        // Skips the first case, Success, because its mark is meant to disappear.
        return std::all_of(cases.begin() + 1, cases.end(), [&](const Case& c) {
            return badgeOf(buttonLabelled(window.get(), c.label)) == c.symbol;
        });
    };
    // The silent server's case ends only when the 3.5 s time-out passes, so this wait covers that
    // time-out.
    ASSERT_TRUE(waitUntil(failuresShown));
    ASSERT_TRUE(waitUntil([&] { return successMilliseconds >= 0; }));
    // Empty, then checkmark, then empty: the success never shows another badge along the way.
    EXPECT_EQ(shown["Success"], (QStringList{"", "checkmark", ""}));
    EXPECT_GE(successMilliseconds, 900) << "the success mark shows for a second";

    // Two more seconds show that failure marks stay, unlike the success mark.
    runEventsFor(2s);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label.toStdString());
        PanelItemButton* button = buttonLabelled(window.get(), c.label);
        ASSERT_NE(button, nullptr);
        if (c.label == "Success") {
            EXPECT_EQ(badgeOf(button), "");
            EXPECT_EQ(button->accessibleDescription(), "");
            continue;
        }
        EXPECT_EQ(badgeOf(button), c.symbol) << "still shown two seconds later";
        EXPECT_EQ(button->badge()->symbolColour(), c.colour);
        EXPECT_EQ(Symbols::tagOf(button->badge()), c.symbol);
        EXPECT_EQ(button->badge()->accessibleName(), c.words);
        EXPECT_EQ(button->accessibleDescription(), c.words);
    }
    // Every monitor has ended once the outcomes settle, including the one that held the success
    // second.
    EXPECT_EQ(window->executions().monitorCount(), 0u);
}

TEST_F(PanelWindowTest, AnItemOnABusyDeviceShowsTheClockWhetherItWaitsOrNot) {
    // Runs once with the press giving up at once and once with it waiting in line. Each pass
    // builds its own server, panel and window.
    for (const bool waitInLine : {false, true}) {
        SCOPED_TRACE(waitInLine ? "waiting in line for 300 ms" : "not waiting");
        FakeModbusServer server;
        // The first write holds the Device longer than the second one waits.
        server.setDefaultScript(echoWrite(waitInLine ? 1500ms : 800ms));
        harness.waitOnModbusDeviceBusy = waitInLine;
        auto* device = store.device(server.port());
        auto* shown = store.panel(QStringLiteral("Busy"));
        store.item(shown, store.writeRequest(device, "A"), 0);
        store.item(shown, store.writeRequest(device, "B"), 1);
        auto window = open(shown);
        PanelItemButton* a = buttonLabelled(window.get(), "A");
        PanelItemButton* b = buttonLabelled(window.get(), "B");

        QTest::mouseClick(a, Qt::LeftButton);
        // Waits until A holds the connection before pressing B, so B finds the Device busy and
        // never races A.
        ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 1; }));
        QTest::mouseClick(b, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return badgeOf(b) == "clock.fill"; }));
        EXPECT_EQ(badgeOf(a), "") << "A still runs";
        EXPECT_EQ(b->badge()->symbolColour(), NamedColours::orange());
        EXPECT_EQ(b->accessibleDescription(), "busy");
        EXPECT_TRUE(waitUntil([&] { return badgeOf(a) == "checkmark"; }));
        EXPECT_EQ(badgeOf(b), "clock.fill");
        // Still one connection after A ends: B gave up without ever reaching the server.
        EXPECT_EQ(server.connectionCount(), 1u) << "B never reached the Device";
    }
}

TEST_F(PanelWindowTest, PressesWhileRunningAreIgnoredAndALateMonitorLeavesANewerRunAlone) {
    FakeModbusServer server;
    // The first connection answers at once. The second waits 2.5 s, which is within the 3.5 s
    // time-out, so the second run is still going when the first run's success second ends.
    server.addConnectionScript(echoWrite());
    server.addConnectionScript(echoWrite(2500ms));
    store.item(panel, store.writeRequest(store.device(server.port()), "Start"), 0);
    const QUuid itemID = panel->items().first()->panelItemID();
    auto window = open();
    PanelItemExecutions& executions = window->executions();
    PanelItemButton* start = buttonLabelled(window.get(), "Start");

    QTest::mouseClick(start, Qt::LeftButton);
    // The second press lands while the first run is running and is ignored.
    QTest::mouseClick(start, Qt::LeftButton);
    // Read after both presses, so this holds the one execution they started.
    const std::optional<QUuid> first = executions.latestExecution(itemID);
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(waitUntil([&] { return badgeOf(start) == "checkmark"; }));
    EXPECT_EQ(server.connectionCount(), 1u) << "two quick presses start one execution";

    // Within the success second: a new run, which drops the finished one.
    QTest::mouseClick(start, Qt::LeftButton);
    // Pressing during the success second starts a new execution and unregisters the finished one
    // from the engine.
    const std::optional<QUuid> second = executions.latestExecution(itemID);
    ASSERT_TRUE(second.has_value());
    EXPECT_NE(*second, *first);
    EXPECT_FALSE(harness.engine().isRegistered(*first));
    EXPECT_TRUE(executions.state(itemID).isRunning(*second));
    EXPECT_EQ(badgeOf(start), "") << "a running item shows no badge";

    // Pressing again while the second run runs leaves the latest execution unchanged.
    QTest::mouseClick(start, Qt::LeftButton);
    EXPECT_EQ(executions.latestExecution(itemID), second) << "ignored while running";

    // The first monitor wakes from its success second while the second run
    // is still waiting for its answer.
    ASSERT_TRUE(waitUntil([&] { return executions.monitorCount() == 1; }));
    EXPECT_TRUE(executions.state(itemID).isRunning(*second));
    // The checkmark comes from the second run's delayed answer, then clears after its own success
    // second.
    EXPECT_TRUE(waitUntil([&] { return badgeOf(start) == "checkmark"; }));
    EXPECT_TRUE(waitUntil([&] { return badgeOf(start).isEmpty(); }));
    EXPECT_EQ(server.connectionCount(), 2u);
}

TEST_F(PanelWindowTest, AStreamThatEndsWithoutAnOutcomeLeavesTheItemPressable) {
    // A cancel or an engine that goes away ends the stream with no completed
    // event: the item must not stay running, or every later press is ignored.
    FakeModbusServer echo;
    echo.setDefaultScript(echoWrite());
    store.item(panel, store.writeRequest(store.device(echo.port()), "Start"), 0);
    const QUuid itemID = panel->items().first()->panelItemID();
    auto window = open();
    PanelItemExecutions& executions = window->executions();
    PanelItemButton* start = buttonLabelled(window.get(), "Start");

    // Two passes: a stream finished with no events, and one finished after only a started event.
    for (const bool started : {false, true}) {
        SCOPED_TRACE(started ? "ended after a started event" : "ended before any event");
        // Declared in the loop, so each pass cuts exactly the first stream it hands out and passes
        // every later one to the engine.
        int cut = 1;
        executions.setEventStreamSource(
            [&](const QUuid& id) -> std::optional<ExecutionEventStream> {
                if (cut-- <= 0) {
                    return harness.engine().eventStream(id);
                }
                auto channel = std::make_shared<ExecutionEventChannel>();
                if (started) {
                    channel->send(ExecutionEvent::started());
                }
                channel->finish();
                return ExecutionEventStream(channel);
            });
        QTest::mouseClick(start, Qt::LeftButton);
        // The cut stream's monitor ends without a completed event; the item must go back to idle
        // with no badge.
        ASSERT_TRUE(waitUntil([&] { return executions.monitorCount() == 0; }));
        EXPECT_EQ(executions.state(itemID).kind, Kind::idle);
        EXPECT_EQ(badgeOf(start), "");

        // This press is the second call to the source, so it gets the engine's real stream and
        // must run to a checkmark.
        QTest::mouseClick(start, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return badgeOf(start) == "checkmark"; }))
            << "the next press runs";
        ASSERT_TRUE(waitUntil([&] { return executions.monitorCount() == 0; }));
    }
}

TEST_F(PanelWindowTest, ButtonsShowWhatTheirItemsHoldAndOnlyEnabledWritesRun) {
    FakeModbusServer server;
    server.setDefaultScript(echoWrite());
    auto* device = store.device(server.port());
    auto* write = store.writeRequest(device, "Write");
    auto* disabledWrite = store.writeRequest(device, "Disabled Write");
    disabledWrite->setEnabled(false);
    auto* macro = store.macro("Macro", {store.writeRequest(device, "Step")});
    auto* disabledMacro = store.macro("Disabled Macro", {write});
    disabledMacro->setEnabled(false);
    store.item(panel, write, 0);
    store.item(panel, macro, 1);
    store.item(panel, disabledWrite, 2);
    store.item(panel, disabledMacro, 3);
    // An item holding neither a Request nor a Macro shows the invalid label, not a button.
    harness.context().create<DBModelPanelItem>(panel, nullptr, nullptr, 4);
    // An item holding both a Request and a Macro.
    harness.context().create<DBModelPanelItem>(panel, store.writeRequest(device, "Both"),
                                               store.macro("Both Macro", {write}), 5);
    store.item(panel, store.readRequest(device, "Read"), 6);
    auto window = open();

    // The invalid item at sequence 4 has no button, so six labels for seven items.
    EXPECT_EQ(labelsInOrder(window.get()),
              (QStringList{"Write", "Macro", "Disabled Write", "Disabled Macro", "Both", "Read"}));
    for (auto* button : buttonsInOrder(window.get())) {
        EXPECT_EQ(button->accessibleName(), button->text()) << "a screen reader hears the label";
    }
    const auto style = [&](const QString& label) {
        return buttonLabelled(window.get(), label)->buttonStyle();
    };
    // Requests are drawn blue and Macros green. The second field follows whether the item is
    // enabled.
    EXPECT_EQ(style("Write"), (PanelButtonStyle{NamedColours::blue(), true}));
    EXPECT_EQ(style("Macro"), (PanelButtonStyle{NamedColours::green(), true}));
    EXPECT_EQ(style("Disabled Write"), (PanelButtonStyle{NamedColours::blue(), false}));
    EXPECT_EQ(style("Disabled Macro"), (PanelButtonStyle{NamedColours::green(), false}));
    EXPECT_EQ(style("Both"), (PanelButtonStyle{NamedColours::blue(), true}))
        << "an item holding both shows its Request";

    QList<QLabel*> invalid;
    for (auto* label : window->findChildren<QLabel*>()) {
        if (label->text() == "Invalid Panel Item" && !label->isHidden()) {
            invalid.append(label);
        }
    }
    // Exactly one visible invalid label, for the single item that holds neither.
    ASSERT_EQ(invalid.size(), 1);
    EXPECT_EQ(invalid.first()->palette().color(QPalette::WindowText), NamedColours::red());

    // A disabled button is drawn much lighter than an enabled one.
    const auto fillOf = [&](const QString& label) {
        QWidget* button = buttonLabelled(window.get(), label);
        const QImage image = button->grab().toImage();
        // Samples 6 pixels in from the left edge at mid-height, which is on the fill and clear of
        // the label.
        return image.pixelColor(6, image.height() / 2);
    };
    EXPECT_GT(fillOf("Disabled Write").lightness(), fillOf("Write").lightness() + 50);
    EXPECT_GT(fillOf("Disabled Macro").lightness(), fillOf("Macro").lightness() + 50);

    // Presses that must not run anything.
    for (const QString label : {"Disabled Write", "Disabled Macro", "Both", "Read"}) {
        QTest::mouseClick(buttonLabelled(window.get(), label), Qt::LeftButton);
    }
    // After 300 ms the server has had no connection and the engine holds no registered execution.
    runEventsFor(300ms);
    EXPECT_EQ(server.connectionCount(), 0u);
    EXPECT_EQ(harness.engine().registeredCount(), 0u);
    for (auto* button : buttonsInOrder(window.get())) {
        EXPECT_EQ(badgeOf(button), "") << button->text().toStdString();
    }

    // Disabling a Request elsewhere disables its button at once.
    write->setEnabled(false);
    EXPECT_TRUE(waitUntil([&] { return !buttonLabelled(window.get(), "Write")->isEnabled(); }));
    macro->setShortName("Renamed");
    EXPECT_TRUE(waitUntil([&] { return buttonLabelled(window.get(), "Renamed") != nullptr; }));
}

TEST_F(PanelWindowTest, TabGoesFromButtonToButtonAndSpacePressesTheFocusedOne) {
    store.item(panel, store.macro("First"), 0);
    store.item(panel, store.macro("Second"), 1);
    auto window = open();
    // Tab focus moves only within the active window, so the test waits until it is active.
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    window->floatButton()->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited.append(QApplication::focusWidget()->accessibleName());
    }
    // Three Tabs from the float button go through both buttons and back to the float button.
    EXPECT_EQ(visited, (QStringList{"First", "Second", "Float window"}))
        << "every stop has a name; nothing unnamed in between";

    PanelItemButton* second = buttonLabelled(window.get(), "Second");
    second->setFocus(Qt::TabFocusReason);
    // Space presses the focused button. Second is an empty Macro, so it fails at once and First
    // stays untouched.
    QTest::keyClick(second, Qt::Key_Space);
    EXPECT_EQ(badgeOf(second), "exclamationmark");
    EXPECT_EQ(badgeOf(buttonLabelled(window.get(), "First")), "");
}

// The panel's name is read as the window's heading, named by what it shows.
TEST_F(PanelWindowTest, ScreenReadersHearThePanelsNameAsAHeading) {
    store.item(panel, store.macro("First"), 0);
    auto window = open();
    const auto headings = [&] {
        return shownAccessibleNames(window.get(), QAccessible::Heading);
    };
    EXPECT_EQ(headings(), QStringList{QStringLiteral("Pumps")});
    // Renaming the panel elsewhere must update the heading while the window is open.
    panel->setName(QStringLiteral("Pumps and valves"));
    EXPECT_TRUE(
        waitUntil([&] { return headings() == QStringList{QStringLiteral("Pumps and valves")}; }));
}

TEST_F(PanelWindowTest, EqualSequenceNumbersKeepTheOrderInWhichTheItemsWereMade) {
    FakeModbusServer server;
    auto* device = store.device(server.port());
    // A has sequence 1 and B and C share 0, so B and C tie and keep the order in which they were
    // made, giving B, C, A.
    auto* a = store.item(panel, store.writeRequest(device, "A"), 1);
    auto* b = store.item(panel, store.writeRequest(device, "B"), 0);
    auto* c = store.item(panel, store.writeRequest(device, "C"), 0);
    auto window = open();
    EXPECT_EQ(labelsInOrder(window.get()), (QStringList{"B", "C", "A"}));
    // The static sortedItems gives the same order the window shows.
    EXPECT_EQ(WriteRequestWindow::sortedItems(panel), (QList<DBModelPanelItem*>{b, c, a}));

    // Renumbered elsewhere: the column follows.
    a->setSequence(0);
    b->setSequence(1);
    c->setSequence(2);
    EXPECT_TRUE(waitUntil([&] {
        return labelsInOrder(window.get()) == QStringList{"A", "B", "C"};
    }));
    // Saved, the same order holds.
    ASSERT_TRUE(harness.context().save());
    a->setSequence(1);
    b->setSequence(0);
    c->setSequence(0);
    EXPECT_TRUE(waitUntil([&] {
        return labelsInOrder(window.get()) == QStringList{"B", "C", "A"};
    }));
}

TEST_F(PanelWindowTest, FirstShownThreeHundredWideAndTheUsersWidthSurvivesFloating) {
    store.item(panel, store.macro("Macro"), 0);
    store.item(panel, store.macro("A label long enough to wrap in a window three hundred wide"), 1);
    auto window = open();
    ASSERT_TRUE(
        waitUntil([&] { return window->width() == WriteRequestWindow::initialContentWidth; }));
    const int height = window->height();
    auto* area = window->findChild<QScrollArea*>();
    // A vertical scroll range of 0 means every button, including the wrapping one, fits at the
    // first size.
    EXPECT_TRUE(waitUntil([&] { return area->verticalScrollBar()->maximum() == 0; }))
        << "the first size shows every button";

    // A width of 100 is pushed back up to at least the minimum content width.
    window->resize(100, height);
    EXPECT_GE(window->width(), WriteRequestWindow::minimumContentWidth);
    window->resize(400, height);
    ASSERT_TRUE(waitUntil([&] { return window->width() == 400; }));

    // Turning floating on and off must keep the width the user chose, 400.
    window->floatButton()->setSelected(true);
    EXPECT_TRUE(WindowLevel::isFloating(window.get()));
    runEventsFor(200ms);
    EXPECT_EQ(window->width(), 400);
    EXPECT_TRUE(window->isVisible());
    window->floatButton()->setSelected(false);
    EXPECT_FALSE(WindowLevel::isFloating(window.get()));
    runEventsFor(200ms);
    EXPECT_EQ(window->width(), 400);
}

TEST_F(PanelWindowTest, AMacroClosedMidwayRunsToItsEndAndLeavesNothingBehind) {
    FakeModbusServer server;
    server.setDefaultScript(echoWrite());
    auto* device = store.device(server.port());
    auto* macro = store.macro("Sequence",
                              {store.writeRequest(device, "One"), store.writeRequest(device, "Two"),
                               store.writeRequest(device, "Three")},
                              300);
    store.item(panel, macro, 0);

    // Created without an owner and set to delete itself on close. The QPointer turns null once the
    // window is gone, which is how the wait below sees the deletion.
    QPointer<WriteRequestWindow> window =
        new WriteRequestWindow(harness.context(), harness.engine(), panel->panelID());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QTest::mouseClick(buttonLabelled(window, "Sequence"), Qt::LeftButton);
    // Closed after the first step has connected, so the Macro is cut off midway.
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 1; }));
    window->close();
    ASSERT_TRUE(waitUntil([&] { return window.isNull(); }));

    // Every server connection here carries one step: three connections mean all three writes ran
    // after the window was gone.
    ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 3; }));
    EXPECT_TRUE(waitUntil([&] { return harness.engine().registeredCount() == 0; }))
        << "the detached Macro is dropped when it ends";
    for (std::size_t i = 0; i < 3; ++i) {
        // One request on each connection, so no step ran twice.
        EXPECT_TRUE(waitUntil([&] { return server.connection(i).requests.size() == 1; }));
    }

    auto reopened = open();
    ASSERT_EQ(labelsInOrder(reopened.get()), QStringList{"Sequence"});
    // A reopened window shows no badge from the run that ended while no window was open.
    EXPECT_EQ(badgeOf(buttonLabelled(reopened.get(), "Sequence")), "");
}

TEST_F(PanelWindowTest, ADeletedPanelShowsNotFoundAndClosingStillLetsGo) {
    store.item(panel, store.macro("Empty"), 0);
    auto window = open();
    EXPECT_EQ(window->windowTitle(), "Write Requests");
    QTest::mouseClick(buttonLabelled(window.get(), "Empty"), Qt::LeftButton);
    // The empty Macro fails at once, and its finished execution stays registered while the window
    // is open.
    ASSERT_EQ(harness.engine().registeredCount(), 1u) << "the finished execution is kept";

    // Deleting the panel while its window is open switches the window to the not-found view and
    // its title.
    harness.context().deleteObject(panel);
    ASSERT_TRUE(waitUntil([&] { return window->windowTitle() == "Write Request Panel"; }));
    auto* notFound = window->findChild<ContentUnavailableView*>();
    ASSERT_NE(notFound, nullptr);
    EXPECT_TRUE(notFound->isVisible());
    EXPECT_EQ(notFound->title(), "Panel Not Found");
    EXPECT_EQ(notFound->description(), "This Panel may have been deleted.");
    EXPECT_EQ(notFound->symbol(), "rectangle.slash");
    EXPECT_TRUE(buttonsInOrder(window.get()).isEmpty());
    // Without a panel the toolbar holding the float button is hidden.
    EXPECT_FALSE(window->findChild<QToolBar*>()->isVisible()) << "no float button without a panel";
    expectShowsWhole(window.get());
    saveScreenshot(window.get(), "panel-not-found");

    window->close();
    // Closing releases the execution kept since the press, even though the panel is gone.
    EXPECT_EQ(harness.engine().registeredCount(), 0u);
}

TEST_F(PanelWindowTest, AnItemOrItsRequestDeletedWhileRunningTakesItsButtonAlong) {
    FakeModbusServer slowA;
    slowA.setDefaultScript(echoWrite(800ms));
    FakeModbusServer slowB;
    slowB.setDefaultScript(echoWrite(800ms));
    // Each write has its own server answering after 800 ms, so both are still running when their
    // item or Request is deleted.
    auto* itemA = store.item(panel, store.writeRequest(store.device(slowA.port()), "A"), 0);
    auto* requestB = store.writeRequest(store.device(slowB.port()), "B");
    store.item(panel, requestB, 1);
    store.item(panel, store.macro("C"), 2);
    auto window = open();

    QTest::mouseClick(buttonLabelled(window.get(), "A"), Qt::LeftButton);
    QTest::mouseClick(buttonLabelled(window.get(), "B"), Qt::LeftButton);
    ASSERT_TRUE(
        waitUntil([&] { return slowA.connectionCount() == 1 && slowB.connectionCount() == 1; }));
    // One item is deleted, and for the other its Request is deleted; both buttons must go.
    harness.context().deleteObject(itemA);
    harness.context().deleteObject(requestB);
    EXPECT_TRUE(waitUntil([&] { return labelsInOrder(window.get()) == QStringList{"C"}; }));

    // Both runs end unobserved by any button.
    EXPECT_TRUE(waitUntil([&] { return window->executions().monitorCount() == 0; }));
    // Closing after the orphaned runs end must leave no registered execution.
    window->close();
    EXPECT_TRUE(waitUntil([&] { return harness.engine().registeredCount() == 0; }));
}

TEST_F(PanelWindowTest, AnExecutionWithoutAStreamShowsAFailure) {
    store.item(panel, store.macro("Lost"), 0);
    auto window = open();
    // A source that gives no stream at all; the press must still end, showing a failure badge.
    window->executions().setEventStreamSource([](const QUuid&) { return std::nullopt; });
    QTest::mouseClick(buttonLabelled(window.get(), "Lost"), Qt::LeftButton);
    EXPECT_EQ(badgeOf(buttonLabelled(window.get(), "Lost")), "exclamationmark");
}

TEST_F(PanelWindowTest, Screenshots) {
    FakeModbusServer server;
    auto* device = store.device(server.port());
    // Each label is paired with the result its press is scripted to get. Idle Macro, the disabled
    // write and the invalid item are left unpressed.
    const std::vector<std::pair<QString, ExecutionResult>> pressed{
        {"Start Pump", ExecutionResult::success()},
        {"Open Valve", ExecutionResult::requestFailed({}, RequestExecutionResult::timeout())},
        {"Flush Sequence",
         ExecutionResult::requestFailed({}, RequestExecutionResult::deviceBusy())},
        {"Stop All", ExecutionResult::cancelled()},
    };
    store.item(panel, store.writeRequest(device, "Start Pump"), 0);
    store.item(panel, store.writeRequest(device, "Open Valve"), 1);
    store.item(panel, store.macro("Flush Sequence"), 2);
    store.item(panel, store.macro("Stop All"), 3);
    store.item(panel, store.macro("Idle Macro"), 4);
    auto* off = store.writeRequest(device, "Disabled Write");
    off->setEnabled(false);
    store.item(panel, off, 5);
    harness.context().create<DBModelPanelItem>(panel, nullptr, nullptr, 6);
    store.item(
        panel,
        store.writeRequest(device, "A rather long label that has to wrap onto a second line"), 7);
    auto window = open();
    StreamScript script(*window, harness.engine());
    for (const auto& [label, result] : pressed) {
        // Queued just before each click, so each press takes its own result in order.
        script.results.push_back(result);
        QTest::mouseClick(buttonLabelled(window.get(), label), Qt::LeftButton);
    }
    ASSERT_TRUE(
        waitUntil([&] { return window->width() == WriteRequestWindow::initialContentWidth; }));
    runEventsFor(50ms);
    // The marks that stay, each in its outcome's colour.
    const std::vector<std::pair<QString, QColor>> marks{
        {"Open Valve", NamedColours::red()},
        {"Flush Sequence", NamedColours::orange()},
        {"Stop All", QColor(Qt::black)},
    };
    for (const auto& [label, colour] : marks) {
        PanelItemButton* button = buttonLabelled(window.get(), label);
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->badge()->isVisible()) << label.toStdString();
        EXPECT_EQ(button->badge()->symbolColour(), colour) << label.toStdString();
    }
    // The disabled write must really be disabled, so the faded fill check in expectPanelDrawn is
    // exercised.
    ASSERT_FALSE(buttonLabelled(window.get(), "Disabled Write")->isEnabled());
    expectShowsWhole(window.get());
    expectPanelDrawn(window.get());
    saveScreenshot(window.get(), "panel-badges");
    // Checks layout and drawing at three sizes: the first width, the minimum width, and a wide 520
    // by 560.
    window->resize(WriteRequestWindow::minimumContentWidth, window->height());
    runEventsFor(50ms);
    expectShowsWhole(window.get());
    expectPanelDrawn(window.get());
    saveScreenshot(window.get(), "panel-narrow");
    window->resize(520, 560);
    runEventsFor(50ms);
    expectShowsWhole(window.get());
    expectPanelDrawn(window.get());
    saveScreenshot(window.get(), "panel-wide");
}
