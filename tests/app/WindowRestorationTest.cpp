// Window restoration: what Quit records and the next launch reopens, with
// each window's value and place; the record kept current while the program
// runs, so that an end which records nothing still finds it; and what a
// launch does with a record it cannot read.
#include "app/WindowRestoration.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "engine/EventLoopTask.h"
#include "logging/AppPaths.h"
#include "widgets/ContentUnavailableView.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/ReadRequestWindowID.h"

#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"
#include "windows/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <QSessionManager>
#include <QSettings>

#include <functional>
#include <map>

using DBSchemaV1::DBModelRequest;

namespace {

QString resultsValue(const DBModelRequest* request) {
    return ReadRequestWindowID{request->requestID()}.toJson();
}

// The open windows as "name" or "name=value", in the order opened.
QStringList keys(WindowRegistry& registry) {
    QStringList open;
    for (const auto& window : registry.openWindows()) {
        open.append(window.isGroup ? window.name + u'=' + window.value : window.name);
    }
    return open;
}

// The record as it stands: each window's key, in the form of keys(), with
// its geometry.
QList<std::pair<QString, QByteArray>> record() {
    QSettings settings;
    QList<std::pair<QString, QByteArray>> entries;
    const int size = settings.beginReadArray(WindowRestoration::settingsKey);
    for (int index = 0; index < size; ++index) {
        settings.setArrayIndex(index);
        const QString name = settings.value(QStringLiteral("name")).toString();
        const QString value = settings.value(QStringLiteral("value")).toString();
        entries.append({value.isEmpty() ? name : name + u'=' + value,
                        settings.value(QStringLiteral("geometry")).toByteArray()});
    }
    settings.endArray();
    return entries;
}

// The keys of the record.
QStringList recorded() {
    QStringList keys;
    for (const auto& entry : record()) {
        keys.append(entry.first);
    }
    return keys;
}

struct WindowRestorationTest : ::testing::Test {
    WindowRestorationTest() {
        AppPaths::setApplicationName();
        QSettings().remove(WindowRestoration::settingsKey);
        server.setDefaultScript(
            FakeModbusServer::Script().receiveRequest().reply({0x03, 0x02, 0x00, 0x2A}));
        harness.store.settings();
        // Results windows of one Device read in turn.
        harness.waitOnModbusDeviceBusy = true;
        auto* device = harness.store.device(server.port());
        auto* readHolding = harness.store.function(3);
        for (DBModelRequest*& request : requests) {
            request = harness.store.request(
                device, readHolding, [](DBModelRequest& r) { r.setModBusRegisterQuantity(1); });
        }
        PanelStore panels(harness.store);
        auto* panel = panels.panel(QStringLiteral("Pumps"));
        panels.item(panel, panels.writeRequest(device, QStringLiteral("Start")), 0);
        panelValue = panel->panelID().toString(QUuid::WithoutBraces);
    }
    ~WindowRestorationTest() override {
        QSettings().remove(WindowRestoration::settingsKey);
        waitUntil([] { return EventLoopTask::running() == 0; });
    }

    QMainWindow* openResults(AppShell& shell, const DBModelRequest* request) {
        return shell.registry().openGroupWindow(AppWindows::readRequestResults,
                                                resultsValue(request));
    }

    // A results window's width in these tests: more than it needs while it
    // reads or after its read has failed.
    static constexpr int resultsWidth = 640;

    FakeModbusServer server;
    EngineHarness harness;
    DBModelRequest* requests[3] = {};
    QString panelValue;
};

} // namespace

TEST_F(WindowRestorationTest, QuitRecordsTheOpenWindowsAndTheNextLaunchBringsThemBack) {
    std::map<QString, QRect> places;
    {
        AppShell shell(harness.context(), harness.engine());
        shell.launch();
        QMainWindow* first = openResults(shell, requests[0]);
        QMainWindow* second = openResults(shell, requests[1]);
        QMainWindow* closed = openResults(shell, requests[2]);
        QMainWindow* panel =
            shell.registry().openGroupWindow(AppWindows::writeRequestPanel, panelValue);
        shell.registry().openWindow(AppWindows::about);
        shell.registry().openWindow(AppWindows::welcome);
        ASSERT_TRUE(waitUntil([&] { return server.connectionCount() == 3; }));
        // Away from the screen's top edge, where restoring moves a window
        // down to keep its title bar reachable; wider than a results
        // window's least width in any state, so that how far its read has
        // come does not change its size.
        shell.registry().window(AppWindows::readRequestsWindow)->move(40, 400);
        first->setGeometry(QRect(60, 80, resultsWidth, 300));
        second->setGeometry(QRect(140, 120, resultsWidth, 280));
        panel->setGeometry(QRect(300, 500, 600, 420));
        closed->close();
        ASSERT_TRUE(waitUntil([&] { return shell.registry().openWindows().size() == 6; }));
        for (const auto& open : shell.registry().openWindows()) {
            places[open.isGroup ? open.name + u'=' + open.value : open.name] =
                open.window->geometry();
        }

        shell.quit();
        EXPECT_TRUE(waitUntil([&] { return shell.registry().windows().isEmpty(); }))
            << "Quit closes every window";
    }
    ASSERT_TRUE(waitUntil([] { return EventLoopTask::running() == 0; }));

    AppShell shell(harness.context(), harness.engine());
    shell.launch({.restoreWindows = true});

    const QString firstKey = AppWindows::readRequestResults + u'=' + resultsValue(requests[0]);
    const QString secondKey = AppWindows::readRequestResults + u'=' + resultsValue(requests[1]);
    const QString panelKey = AppWindows::writeRequestPanel + u'=' + panelValue;
    EXPECT_EQ(keys(shell.registry()),
              (QStringList{AppWindows::readRequestsWindow, firstKey, secondKey, panelKey}));
    EXPECT_TRUE(waitUntil([&] { return server.connectionCount() == 5; }))
        << "each restored results window reads at once";
    runEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(server.connectionCount(), 5u) << "the panel window presses nothing";
    // Where they were, also once they have settled.
    for (const auto& open : shell.registry().openWindows()) {
        const QString key = open.isGroup ? open.name + u'=' + open.value : open.name;
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(open.window->geometry(), places[key]);
        EXPECT_TRUE(open.window->isVisible());
    }
}

// Nothing runs at a kill -9 or when the display goes away: what was open
// then must already be in the record.
TEST_F(WindowRestorationTest, TheRecordFollowsTheWindowsWhileTheProgramRuns) {
    const QString firstKey = AppWindows::readRequestResults + u'=' + resultsValue(requests[0]);
    const QString secondKey = AppWindows::readRequestResults + u'=' + resultsValue(requests[1]);
    const QString panelKey = AppWindows::writeRequestPanel + u'=' + panelValue;
    const QString chooser = AppWindows::readRequestsWindow;
    std::map<QString, QRect> places;
    {
        AppShell shell(harness.context(), harness.engine());
        shell.launch();
        EXPECT_TRUE(waitUntil([&] { return recorded() == QStringList{chooser}; }))
            << "the launch's own windows";

        QMainWindow* first = openResults(shell, requests[0]);
        QMainWindow* second = openResults(shell, requests[1]);
        QMainWindow* panel =
            shell.registry().openGroupWindow(AppWindows::writeRequestPanel, panelValue);
        shell.registry().openWindow(AppWindows::about);
        EXPECT_TRUE(waitUntil([&] {
            return recorded() == QStringList{chooser, firstKey, secondKey, panelKey};
        })) << "windows that open";

        const auto geometryOf = [](const QString& key) {
            for (const auto& [recordedKey, geometry] : record()) {
                if (recordedKey == key) {
                    return geometry;
                }
            }
            return QByteArray();
        };
        // Away from the screen's top edge, where restoring moves a window
        // down to keep its title bar reachable (and as wide as above).
        first->move(60, 400);
        second->move(140, 120);
        second->resize(resultsWidth, 280);
        panel->setGeometry(QRect(300, 500, 600, 420));
        EXPECT_TRUE(waitUntil([&] {
            return geometryOf(firstKey) == first->saveGeometry() &&
                   geometryOf(secondKey) == second->saveGeometry() &&
                   geometryOf(panelKey) == panel->saveGeometry();
        })) << "windows that move or change size";

        shell.registry().window(chooser)->close();
        EXPECT_TRUE(waitUntil([&] {
            return recorded() == QStringList{firstKey, secondKey, panelKey};
        })) << "a window that closes";

        ASSERT_TRUE(waitUntil([&] { return !shell.restorationKeeper().isPending(); }));
        for (const auto& open : shell.registry().openWindows()) {
            places[open.isGroup ? open.name + u'=' + open.value : open.name] =
                open.window->geometry();
        }
        // The run ends here without Quit, as at a kill: the shell's windows go
        // as the program's memory would.
    }
    ASSERT_TRUE(waitUntil([] { return EventLoopTask::running() == 0; }));

    AppShell shell(harness.context(), harness.engine());
    shell.launch({.restoreWindows = true});
    EXPECT_EQ(keys(shell.registry()), (QStringList{firstKey, secondKey, panelKey}));
    for (const auto& open : shell.registry().openWindows()) {
        const QString key = open.isGroup ? open.name + u'=' + open.value : open.name;
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(open.window->geometry(), places[key]);
    }
}

TEST_F(WindowRestorationTest, ClosingTheWindowsOneByOneLeavesTheChooserForTheNextLaunch) {
    {
        AppShell shell(harness.context(), harness.engine());
        shell.launch();
        openResults(shell, requests[0]);
        shell.quit();
    }
    {
        AppShell shell(harness.context(), harness.engine());
        shell.launch({.restoreWindows = true});
        ASSERT_EQ(shell.registry().openWindows().size(), 2);
        // The user closes them, the results window first; the chooser's is
        // the last window, which ends the program.
        for (QMainWindow* window : shell.registry().windows()) {
            window->close();
            QCoreApplication::processEvents();
        }
        ASSERT_TRUE(waitUntil([&] { return shell.registry().windows().isEmpty(); }));
        EXPECT_TRUE(waitUntil([] { return recorded().isEmpty(); }));
    }
    AppShell shell(harness.context(), harness.engine());
    shell.launch({.restoreWindows = true});
    EXPECT_EQ(keys(shell.registry()), QStringList{AppWindows::readRequestsWindow});
}

// The session manager asks the program to save what it would lose (XSMP's
// SaveYourself comes to the application as these signals, with its own
// session manager): the record is written at once, with no change waiting.
TEST_F(WindowRestorationTest, TheSessionManagersRequestsRecordAtOnce) {
    auto* manager = qApp->findChild<QSessionManager*>();
    ASSERT_NE(manager, nullptr) << "the application's session manager";
    struct Case {
        const char* name;
        std::function<void()> request;
    };
    const Case cases[] = {
        {"commitDataRequest (log-out)",
         [manager] {
             emit qApp->commitDataRequest(*manager);
         }},
        {"saveStateRequest (checkpoint)",
         [manager] {
             emit qApp->saveStateRequest(*manager);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QSettings().remove(WindowRestoration::settingsKey);
        AppShell shell(harness.context(), harness.engine());
        shell.launch();
        ASSERT_TRUE(waitUntil([&] { return !shell.restorationKeeper().isPending(); }));
        openResults(shell, requests[0]);
        ASSERT_TRUE(shell.restorationKeeper().isPending());
        const QString resultsKey =
            AppWindows::readRequestResults + u'=' + resultsValue(requests[0]);
        EXPECT_EQ(recorded(), QStringList{AppWindows::readRequestsWindow}) << "not yet";

        c.request();

        EXPECT_FALSE(shell.restorationKeeper().isPending());
        EXPECT_EQ(recorded(), (QStringList{AppWindows::readRequestsWindow, resultsKey}));
    }
}

// Quit records and then closes the windows; their closing changes nothing.
TEST_F(WindowRestorationTest, WindowsClosedByQuitStayInTheRecord) {
    AppShell shell(harness.context(), harness.engine());
    shell.launch();
    openResults(shell, requests[0]);
    shell.quit();
    ASSERT_TRUE(waitUntil([&] { return shell.registry().windows().isEmpty(); }));
    runEventsFor(WindowRestorationKeeper::delay * 2);
    EXPECT_EQ(recorded(),
              (QStringList{AppWindows::readRequestsWindow,
                           AppWindows::readRequestResults + u'=' + resultsValue(requests[0])}));
}

TEST_F(WindowRestorationTest, UnreadableEntriesAreSkippedAndAGoneRequestShowsNotFound) {
    const QString gone = ReadRequestWindowID{QUuid::createUuid()}.toJson();
    struct Entry {
        QVariant kind;
        QVariant name;
        QVariant value;
        QVariant geometry;
    };
    const Entry entries[] = {
        {"bogus", AppWindows::readRequestsWindow, {}, {}},
        {"group", AppWindows::readRequestResults, "", {}},
        {"group", AppWindows::readRequestResults, "not a window value", {}},
        {"window", AppWindows::about, {}, {}},
        {"window", AppWindows::welcome, {}, {}},
        {"window", AppWindows::appSettings, {}, {}},
        {"window", "NoSuchWindow", {}, {}},
        {"group", "No Such Group", resultsValue(requests[0]), {}},
        {{}, AppWindows::readRequestsWindow, {}, {}},
        {"group", QVariant(), resultsValue(requests[0]), {}},
        {"group", AppWindows::readRequestResults, gone, QByteArray("not a geometry")},
    };
    {
        QSettings settings;
        settings.beginWriteArray(WindowRestoration::settingsKey);
        int index = 0;
        for (const Entry& entry : entries) {
            settings.setArrayIndex(index++);
            for (const auto& [key, value] :
                 {std::pair{"kind", entry.kind}, std::pair{"name", entry.name},
                  std::pair{"value", entry.value}, std::pair{"geometry", entry.geometry}}) {
                if (value.isValid()) {
                    settings.setValue(QString::fromLatin1(key), value);
                }
            }
        }
        settings.endArray();
    }
    AppShell shell(harness.context(), harness.engine());
    shell.launch({.restoreWindows = true});

    EXPECT_EQ(keys(shell.registry()), QStringList{AppWindows::readRequestResults + u'=' + gone});
    QMainWindow* results = shell.registry().groupWindow(AppWindows::readRequestResults, gone);
    ASSERT_NE(results, nullptr);
    auto* notFound = results->findChild<ContentUnavailableView*>();
    ASSERT_NE(notFound, nullptr);
    EXPECT_TRUE(notFound->isVisible());
    EXPECT_EQ(notFound->title(), QStringLiteral("Request Not Found"));
    EXPECT_TRUE(waitUntil([&gone] {
        return recorded() == QStringList{AppWindows::readRequestResults + u'=' + gone};
    })) << "the record holds what opened";
    EXPECT_EQ(server.connectionCount(), 0u);
}
