// The ways a user could lose an edit or a record, each done as the user does
// it: a hidden Request must not go with its Device, closing the last window
// or ending the session saves as Quit does, a quit held back by a failed save
// goes ahead once the save succeeds, a change to a row another program
// deleted is told, a store that cannot be used is kept, and no window stops
// answering while another program holds the store.

#include "StartupFixture.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/StoreProblemReporter.h"
#include "editors/Devices.h"
#include "editors/ManagerTestSupport.h"
#include "engine/ExecutionManager.h"
#include "fields/FieldTestSupport.h"
#include "fields/TCPPort.h"
#include "support/EngineHarness.h"
#include "support/OtherProgram.h"
#include "widgets/NoticeBar.h"
#include "widgets/WrappingText.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QSessionManager>
#include <QTimer>

#include <algorithm>

using namespace DBSchemaV1;
using namespace std::chrono_literals;

namespace {

// The longest the event loop went without turning while it was watched.
class LoopWatch {
public:
    // Starts a 10 ms timer whose every tick takes the time since the previous tick and keeps the
    // largest. A loop blocked for 3 s makes the next tick see about 3000 ms. Both clocks start
    // here, so the watch covers only what follows its construction.
    LoopWatch() {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout,
                         [this] { m_longest = std::max(m_longest, m_sinceLast.restart()); });
        m_sinceLast.start();
        m_timer.start();
    }
    // Also counts the gap still running since the last tick, so a loop that is blocked right now,
    // before its next tick, still shows. For example, with a largest tick gap of 12 ms and 40 ms
    // since the last tick, the result is 40 ms.
    std::chrono::milliseconds longestGap() const {
        return std::chrono::milliseconds(std::max(m_longest, m_sinceLast.elapsed()));
    }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    // Milliseconds; stays 0 until the first tick.
    qint64 m_longest = 0;
};

// Every row of the single test below runs on one fixture. Each row gets a freshly seeded store
// file in a temporary directory, opens it as the program does, and is torn down before the next
// row.
class DataLossTest : public StartupFixture {
protected:
    void SetUp() override {
        StartupFixture::SetUp();
        // Logging at debug level into the test log, which errorLines filters for the lines at
        // error level.
        log.configure(true, enumLogLevel::debug);
    }

    // Inside the temporary directory, so each run of the test uses its own store file.
    QString path() const { return m_dir.filePath(QStringLiteral("ModbusQuillon.store")); }

    // DevA with Request RA, DevB (port 1500) with Request RB.
    void seed() {
        // Removes the store and its -shm and -wal side files left by an earlier row, so every row
        // starts from the same two Devices and nothing stale is reopened.
        for (const QString& suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}) {
            QFile::remove(path() + suffix);
        }
        DBStoreConfiguration configuration;
        configuration.storePath = path();
        auto container = openStoreOrFail(configuration);
        ASSERT_TRUE(container);
        auto ctx = container->makeContext();
        // DevA gets port 502 and DevB gets port 1500, each with one Request named after it (RA,
        // RB); the rows rely on these names and counts.
        for (const char* name : {"A", "B"}) {
            auto* device =
                ctx->create<DBModelDevice>(QStringLiteral("Dev") + QLatin1String(name),
                                           QStringLiteral("h"), *name == 'A' ? 502 : 1500, 1);
            ctx->create<DBModelRequest>(true, QStringLiteral("R") + QLatin1String(name),
                                        QStringLiteral("R") + QLatin1String(name))
                ->setDevice(device);
        }
        // Saved, so the rows and the separate reader in storedDevices and storedPort find it on
        // disk.
        ASSERT_TRUE(ctx->save());
    }

    // The store as the program opens it, saving by itself. Reads wait long for
    // a lock: a save that waited as long would freeze the window it runs in.
    void open() {
        DBStoreConfiguration configuration;
        configuration.storePath = path();
        // This 10 000 ms is the wait that row 6 checks a window never inherits: its loop gap must
        // stay under 5 s.
        configuration.busyTimeoutMilliseconds = 10000;
        container = openStoreOrFail(configuration);
        ASSERT_TRUE(container);
        // The shell shows store problems through this reporter; rows 4 and 6 read its results in
        // the windows' notice bars and in the error log.
        reporter = std::make_unique<StoreProblemReporter>(*container, log.logger);
        engine = EngineHarness::idleEngine();
        // The shell edits through the container's main context, the same one that context(),
        // device() and the rows' saves use.
        shell = std::make_unique<AppShell>(context(), *engine);
        shell->showStoreProblems(*reporter);
    }
    DBModelContext& context() { return container->mainContext(); }

    // A linear scan by name over the main context's Devices; nullptr when no Device has that name.
    // It returns the in-memory object, so it sees edits the store may not have yet.
    DBModelDevice* device(const QString& name) {
        for (DBModelDevice* d : context().fetch<DBModelDevice>().value()) {
            if (d->name() == name) {
                return d;
            }
        }
        return nullptr;
    }

    // The Devices manager, shown, with a Device selected.
    Devices* devicesWith(const QString& name) {
        auto* window = qobject_cast<Devices*>(shell->registry().openWindow(AppWindows::devices));
        EXPECT_NE(window, nullptr);
        window->show();
        // Selecting makes the manager build the form that typePort looks up.
        window->select(device(name));
        return window;
    }

    // Types a port into the selected Device's form and stays in the field. An
    // empty field is committed only when the user leaves it (as 502).
    static void typePort(Devices* window, const QString& port) {
        // The focus stays in the field after typing, so the text is still pending; only leaving
        // the field, closing or quitting commits it.
        auto* portField = window->form()->findChild<TCPPort*>();
        ASSERT_NE(portField, nullptr);
        QLineEdit* field = portField->field();
        showAndFocus(*window, field);
        clearField(field);
        QTest::keyClicks(field, port);
    }

    // DevB renamed while another program holds the write lock, then Quit: the
    // question is open on the Devices manager.
    QPointer<Devices> quitHeldBack(std::unique_ptr<OtherProgram>& other) {
        open();
        // A short lock wait, so the quit's save gives up after 300 ms while the lock is held and
        // asks the question instead of waiting.
        shell->quitSave().setLockWait(300ms);
        QPointer<Devices> window = devicesWith(QStringLiteral("DevB"));
        // Returned through `other`, so the caller decides when the lock is let go, by resetting
        // it.
        other = std::make_unique<OtherProgram>(path());
        other->holdWriteLock();
        // The change the quit must save; it cannot, because of the held lock.
        device(QStringLiteral("DevB"))->setName(QStringLiteral("DevB renamed"));
        shell->quit();
        EXPECT_TRUE(waitUntil([&] { return shell->quitQuestion() != nullptr; }));
        return window;
    }

    // How many stored Devices have that name, as another program reads them.
    qlonglong storedDevices(const QString& name) {
        // Reads through a separate connection, so only what was really saved is counted, not the
        // main context's memory.
        OtherProgram other(path());
        return other
            .scalar(
                QStringLiteral("SELECT count(*) FROM DBModelDevice WHERE name = '%1'").arg(name))
            .toLongLong();
    }

    // A Device's port as another program reads it.
    qlonglong storedPort(const QString& name) {
        OtherProgram other(path());
        return other
            .scalar(QStringLiteral("SELECT modBusTCPPort FROM DBModelDevice WHERE name = '%1'")
                        .arg(name))
            .toLongLong();
    }

    // The end of a session where nobody may be asked: the session is never
    // held back for an answer.
    static QuitSave::SessionEnd withoutInteraction() {
        // The first function tells whether the user may be asked (never here); the second is the
        // session's cancel, which must then never be called.
        return {[] { return false; },
                [] {
                    ADD_FAILURE() << "cancelled";
                }};
    }

    // The end of a session where the user may be asked: `cancelled` counts the
    // times the session was held back for the answer.
    static QuitSave::SessionEnd withInteraction(int& cancelled) {
        // The user may be asked; every cancel that holds the session back for the answer adds one
        // to `cancelled`.
        return {[] { return true; },
                [&cancelled] {
                    ++cancelled;
                }};
    }

    // Keeps the log order, so last() is the latest error.
    QStringList errorLines() {
        QStringList out;
        for (const LogLine& line : log.lines()) {
            if (line.level == QLatin1String("ERROR")) {
                out << line.message;
            }
        }
        return out;
    }

    // Resets in dependency order: the shell uses the engine and the context, the reporter uses the
    // container, and the container goes last. Flushing deferred deletes removes windows closed
    // with deleteLater before the next row opens its own. The test calls this after every row and
    // the framework calls it once more; resetting empty pointers does nothing.
    void TearDown() override {
        shell.reset();
        engine.reset();
        reporter.reset();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QTemporaryDir m_dir;
    TestLog log{QStringLiteral("data-loss.log")};
    std::unique_ptr<DBModelContainer> container;
    std::unique_ptr<StoreProblemReporter> reporter;
    std::unique_ptr<ExecutionManager> engine;
    std::unique_ptr<AppShell> shell;
};

} // namespace

TEST_F(DataLossTest, NoWayOfWorkingLosesAnEditOrARecord) {
    struct Row {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Row> rows = {
        {"1: a Device whose only Request cannot be read is not deleted",
         [&] {
             {
                 // Closed at the end of the block, before open(), so the program opens a store
                 // with RA already changed behind it.
                 OtherProgram other(path());
                 other.exec(QStringLiteral("UPDATE DBModelRequest SET modBusRegisterValues = "
                                           "X'00112233445566' WHERE name = 'RA'"));
             }
             open();
             Devices* window = devicesWith(QStringLiteral("DevA"));
             // Shown but disabled, so the user sees the delete exists and why it is refused.
             EXPECT_TRUE(window->deleteButton()->isVisible());
             EXPECT_FALSE(window->deleteButton()->isEnabled());
             // Called directly, past the disabled button, so the delete itself must also leave
             // DevA alone.
             window->deleteDevice();
             EXPECT_TRUE(context().save());
             EXPECT_EQ(storedDevices(QStringLiteral("DevA")), 1);
             OtherProgram other(path());
             // RA and RB both still stored.
             EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM DBModelRequest")), 2);
         }},
        {"2: closing the last window saves what was typed, and asks there when it cannot",
         [&] {
             open();
             shell->quitSave().setLockWait(300ms);
             QPointer<Devices> window = devicesWith(QStringLiteral("DevB"));
             // An empty port is still pending; leaving commits it as 502.
             typePort(window, QString());
             auto other = std::make_unique<OtherProgram>(path());
             other->holdWriteLock();

             // Devices is the only window opened here, so closing it is closing the last one,
             // which saves as Quit does. The held lock makes that save fail after the 300 ms wait,
             // and the question appears.
             window->close();
             ASSERT_TRUE(waitUntil([&] { return shell->quitQuestion() != nullptr; }));
             // The question is parented to the closing window, which stays shown until the
             // question is answered.
             EXPECT_EQ(shell->quitQuestion()->parentWidget(), window.data());
             EXPECT_TRUE(window->isVisible()) << "the window stays until the user answers";
             // Read from memory: the close committed the field even though the save failed.
             EXPECT_EQ(device(QStringLiteral("DevB"))->modBusTCPPort(), 502) << "committed";
             saveScreenshot(window, QStringLiteral("data-loss-last-window-question"));

             // The other program lets go: the automatic save stores the edit,
             // and the close goes ahead.
             other.reset();
             // Up to 30 s for the automatic retry to store the edit and for the close to go ahead.
             EXPECT_TRUE(waitUntil([&] { return window == nullptr || !window->isVisible(); }, 30s));
             EXPECT_EQ(shell->quitQuestion(), nullptr);
             EXPECT_EQ(storedPort(QStringLiteral("DevB")), 502);
         }},
        {"2: the end of the session saves what was typed, and logs what it cannot",
         [&] {
             open();
             Devices* window = devicesWith(QStringLiteral("DevB"));
             typePort(window, QString());
             // Read right after the call with no waiting: the session's save runs within
             // sessionEnding.
             shell->sessionEnding(withoutInteraction());
             EXPECT_EQ(storedPort(QStringLiteral("DevB")), 502);

             typePort(window, QStringLiteral("1504"));
             OtherProgram other(path());
             other.holdWriteLock();
             // The same window, with a new port and the lock held: the save fails, and since
             // nobody may be asked, the failure goes to the log only.
             shell->sessionEnding(withoutInteraction());
             EXPECT_EQ(shell->quitQuestion(), nullptr) << "nobody may be asked";
             const QStringList errors = errorLines();
             ASSERT_FALSE(errors.isEmpty());
             EXPECT_TRUE(errors.last().startsWith(
                 QStringLiteral("The session ends with changes that are not saved: The change "
                                "to Device \u201CDevB\u201D could not be saved: another program "
                                "is using the store")))
                 << errors.last().toStdString();
         }},
        {"2: the session manager's own request reaches that save",
         [&] {
             open();
             Devices* window = devicesWith(QStringLiteral("DevB"));
             typePort(window, QStringLiteral("1508"));
             // The application's own session manager, so the signal takes the path the platform
             // would.
             auto* manager = qApp->findChild<QSessionManager*>();
             ASSERT_NE(manager, nullptr) << "the application's session manager";
             // Emitted directly, as the session manager would; the port is read back at once.
             emit qApp->commitDataRequest(*manager);
             EXPECT_EQ(storedPort(QStringLiteral("DevB")), 1508);
         }},
        {"2: where the session manager allows it, the end of the session asks",
         [&] {
             open();
             QPointer<Devices> window = devicesWith(QStringLiteral("DevB"));
             typePort(window, QStringLiteral("1505"));
             auto other = std::make_unique<OtherProgram>(path());
             other->holdWriteLock();
             int cancelled = 0;
             // The user may be asked and the save fails: the session is cancelled once, to wait
             // while the question is open.
             shell->sessionEnding(withInteraction(cancelled));
             EXPECT_EQ(cancelled, 1) << "the session waits for the answer";
             ASSERT_NE(shell->quitQuestion(), nullptr);
             other.reset();
             // Releasing the lock lets the retry store the edit; the run then ends and the window
             // is deleted.
             EXPECT_TRUE(waitUntil([&] { return window == nullptr; }, 30s))
                 << "once saved, the run ends as the session asked";
             EXPECT_EQ(storedPort(QStringLiteral("DevB")), 1505);
         }},
        {"2: the end of the session while a quit waits for the lock saves, and logs what it "
         "cannot",
         [&] {
             open();
             // A long lock wait, so the quit is still waiting, with no question yet, when the
             // session ends.
             shell->quitSave().setLockWait(60s);
             QPointer<Devices> window = devicesWith(QStringLiteral("DevB"));
             typePort(window, QStringLiteral("1507"));
             auto other = std::make_unique<OtherProgram>(path());
             other->holdWriteLock();
             shell->quit();
             ASSERT_EQ(shell->quitQuestion(), nullptr) << "the quit waits";

             // The session's own save fails under the lock and is logged at once, without waiting
             // for the quit's 60 s.
             shell->sessionEnding(withoutInteraction());
             const QStringList errors = errorLines();
             ASSERT_FALSE(errors.isEmpty());
             EXPECT_TRUE(errors.last().startsWith(
                 QStringLiteral("The session ends with changes that are not saved: The change "
                                "to Device \u201CDevB\u201D could not be saved")))
                 << errors.last().toStdString();

             // Free again before the quit's next try: the session's own save stores it.
             other.reset();
             // Now unlocked, the session's second save stores the port, and the pending quit then
             // finds nothing left to save.
             shell->sessionEnding(withoutInteraction());
             EXPECT_EQ(storedPort(QStringLiteral("DevB")), 1507);
             EXPECT_TRUE(waitUntil([&] { return window == nullptr || !window->isVisible(); }, 30s))
                 << "and the quit goes ahead";
         }},
        {"2: where the session manager allows it, a quit's wait asks, once",
         [&] {
             open();
             // The quit's question and the session's request for interaction meet here; the check
             // below counts the questions shown.
             shell->quitSave().setLockWait(300ms);
             QPointer<Devices> window = devicesWith(QStringLiteral("DevB"));
             typePort(window, QStringLiteral("1509"));
             OtherProgram other(path());
             other.holdWriteLock();
             shell->quit();
             int cancelled = 0;
             shell->sessionEnding(withInteraction(cancelled));
             EXPECT_EQ(cancelled, 1) << "the session waits for the quit's answer";
             ASSERT_TRUE(waitUntil([&] { return shell->quitQuestion() != nullptr; }, 30s));
             // Gives a second question time to appear before the count.
             runEventsFor(500ms);
             const QWidgetList windows = QApplication::topLevelWidgets();
             // Exactly one visible message box among the top-level windows.
             EXPECT_EQ(std::count_if(windows.begin(), windows.end(),
                                     [](const QWidget* w) {
                                         return w->isVisible() &&
                                                qobject_cast<const QMessageBox*>(w) != nullptr;
                                     }),
                       1)
                 << "one question";
         }},
        {"3: a quit held back by a failed save goes ahead once a later save stores everything",
         [&] {
             std::unique_ptr<OtherProgram> other;
             QPointer<Devices> window = quitHeldBack(other);
             // Releasing the lock lets a later save succeed; the held-back quit then goes ahead
             // without another answer.
             other.reset();
             EXPECT_TRUE(waitUntil([&] { return window == nullptr; }, 30s));
             EXPECT_EQ(shell->quitQuestion(), nullptr);
             EXPECT_EQ(storedDevices(QStringLiteral("DevB renamed")), 1);
         }},
        {"3: a new quit while the question is open saves again and quits",
         [&] {
             std::unique_ptr<OtherProgram> other;
             QPointer<Devices> window = quitHeldBack(other);
             // Compared as the same object: a second quit under the lock reuses the open question
             // instead of asking again.
             QPointer<QMessageBox> question = shell->quitQuestion();
             shell->quit();
             EXPECT_EQ(shell->quitQuestion(), question) << "still held: the question stays";
             EXPECT_TRUE(window != nullptr && window->isVisible());

             other.reset();
             shell->quit(); // Ctrl+Q or a signal: both come here
             // Checked without waiting: once the lock is free, this quit's save and close happen
             // within the call.
             EXPECT_TRUE(window == nullptr || !window->isVisible())
                 << "the save succeeded and the quit went ahead at once";
             EXPECT_EQ(storedDevices(QStringLiteral("DevB renamed")), 1);
         }},
        {"4: a change to a row another program deleted is told, never taken as stored",
         [&] {
             open();
             Devices* window = devicesWith(QStringLiteral("DevA"));
             {
                 OtherProgram other(path());
                 // Deleted from another connection, behind the main context, which still holds
                 // DevA.
                 other.exec(QStringLiteral("DELETE FROM DBModelDevice WHERE name = 'DevA'"));
             }
             device(QStringLiteral("DevA"))->setName(QStringLiteral("DevA renamed"));
             // Both the save and its retry report failure instead of taking the vanished row as
             // stored.
             EXPECT_FALSE(context().save());
             EXPECT_FALSE(context().save()); // the retry
             auto* bar = window->findChild<NoticeBar*>();
             ASSERT_NE(bar, nullptr);
             EXPECT_TRUE(waitUntil([&] { return bar->isVisible(); }));
             // One entry and one logged error for two failed saves of the same change.
             ASSERT_EQ(bar->entries().size(), 1);
             EXPECT_EQ(bar->entries().first().text,
                       QStringLiteral("The change to Device \u201CDevA renamed\u201D could not be "
                                      "saved: another program removed it from the store. It "
                                      "stays on screen and is tried again."));
             EXPECT_EQ(errorLines()
                           .filter(QStringLiteral("Could not save Device \u201CDevA renamed\u201D"))
                           .size(),
                       1);
             OtherProgram other(path());
             // The rename does not bring the deleted row back.
             EXPECT_EQ(other.scalar(QStringLiteral("SELECT count(*) FROM DBModelDevice WHERE "
                                                   "name LIKE 'DevA%'")),
                       0);
         }},
        {"5: a store this version cannot use is kept aside, never deleted",
         [&] {
             // Clears the fixture's data directory, so the first driver run creates a new store.
             QDir(StartupFixture::path("data")).removeRecursively();
             ASSERT_TRUE(runDriver().ended(0));
             {
                 auto old = openStore();
                 ASSERT_TRUE(old);
                 auto ctx = old->makeContext();
                 // A record to look for later in the kept file.
                 ctx->create<DBModelDevice>(QStringLiteral("Pump"), QStringLiteral("h"), 502, 1);
                 ASSERT_TRUE(ctx->save());
             }
             {
                 OtherProgram renamer(storePath());
                 ASSERT_TRUE(renamer.database().isOpen());
                 // Renaming a table the schema uses makes this store one the program cannot use.
                 renamer.exec(QStringLiteral("ALTER TABLE DBModelPanel RENAME TO Panels"));
             }

             // The second run meets the unusable store and moves it aside instead of deleting it.
             const Outcome run = runDriver();

             ASSERT_TRUE(run.ended(0)) << run.err.toStdString();
             EXPECT_EQ(run.plain().value(0),
                       QStringLiteral("Moved ModbusQuillon.store to ") + keptStoreName());
             EXPECT_TRUE(run.syslog().contains(QStringLiteral("info|ModelStore store kept as ") +
                                               keptStoreName()));
             // The kept file still opens and still holds Pump.
             const QString kept = keptStore();
             ASSERT_FALSE(kept.isEmpty());
             {
                 OtherProgram reader(kept);
                 ASSERT_TRUE(reader.database().isOpen());
                 EXPECT_EQ(reader.scalar(QStringLiteral("SELECT name FROM DBModelDevice")),
                           QStringLiteral("Pump"));
             }

             // The notice names the kept file.
             seed();
             open();
             shell->launch({.databaseWasRecreated = true, .keptStore = kept});
             ASSERT_NE(shell->notice(), nullptr);
             EXPECT_EQ(shell->notice()->messageLabel()->text(), DatabaseResetNotice::message);
             ASSERT_NE(shell->notice()->keptLabel(), nullptr);
             EXPECT_TRUE(shell->notice()->keptLabel()->text().contains(kept));
             saveScreenshot(shell->notice(), QStringLiteral("data-loss-notice-kept"));
         }},
        {"6: a window keeps answering while another program holds the store",
         [&] {
             open();
             Devices* window = devicesWith(QStringLiteral("DevB"));
             OtherProgram other(path());
             other.holdWriteLock();
             // Started before typing, so the watch covers the automatic save that the Tab
             // triggers.
             LoopWatch watch;
             typePort(window, QStringLiteral("1506"));
             // Tab leaves the field, which commits 1506 and starts an automatic save that fails
             // under the held lock.
             QTest::keyClick(window->form()->findChild<TCPPort*>()->field(), Qt::Key_Tab);
             auto* bar = window->findChild<NoticeBar*>();
             ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }, 30s))
                 << "the automatic save tried and failed";
             // Lets any further save tries run before the gap is read.
             runEventsFor(200ms);
             EXPECT_LT(watch.longestGap(), 5s) << "the reads' 10 s lock wait is not a save's";
         }},
        {"6: only the quit's save waits, 5 s as the application has it, and the windows draw",
         [&] {
             open();
             QPointer<Devices> window = devicesWith(QStringLiteral("DevB"));
             OtherProgram other(path());
             other.holdWriteLock();
             device(QStringLiteral("DevB"))->setName(QStringLiteral("DevB renamed"));
             LoopWatch watch;
             QElapsedTimer waited;
             waited.start();
             shell->quit();
             ASSERT_TRUE(waitUntil([&] { return shell->quitQuestion() != nullptr; }, 30s));
             // The quit's save waits about 5 s for the lock; 4500 ms allows for timer slack.
             EXPECT_GE(waited.elapsed(), 4500) << "the quit waits for the lock";
             // Throughout that wait, ticks come at least every 2.5 s, so windows keep drawing.
             EXPECT_LT(watch.longestGap(), 2500ms) << "and the event loop turns meanwhile";
             for (QAbstractButton* b : shell->quitQuestion()->buttons()) {
                 if (b->text() == QStringLiteral("Don\u2019t Quit")) {
                     // Declining the quit closes the question and leaves the window open.
                     b->click();
                 }
             }
             EXPECT_TRUE(waitUntil([&] { return shell->quitQuestion() == nullptr; }));
             EXPECT_TRUE(window != nullptr && window->isVisible());
         }},
        {"6: a quit whose wait ends when the other program lets go quits without asking",
         [&] {
             open();
             QPointer<Devices> window = devicesWith(QStringLiteral("DevB"));
             auto other = std::make_unique<OtherProgram>(path());
             other->holdWriteLock();
             device(QStringLiteral("DevB"))->setName(QStringLiteral("DevB renamed"));
             // Lets go of the lock 500 ms into the quit's wait, so the save succeeds within the
             // wait and no question is shown.
             QTimer::singleShot(500ms, [&] { other.reset(); });
             shell->quit();
             EXPECT_TRUE(waitUntil([&] { return window == nullptr; }, 30s));
             EXPECT_EQ(shell->quitQuestion(), nullptr);
             EXPECT_EQ(storedDevices(QStringLiteral("DevB renamed")), 1);
         }},
    };
    // The rows share one fixture: seed before each row and TearDown after it keep each row apart,
    // and SCOPED_TRACE names the row in any failure.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        seed();
        row.run();
        TearDown();
    }
}
