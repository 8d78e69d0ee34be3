// A save writes what changed and nothing else, and one change that cannot be
// stored does not keep the others from being stored; a failure of the whole
// save (a busy store, a full disk, a disk that fails in its middle) keeps
// every change for the next try.

#include "ModelTestSupport.h"
#include "model/DBStore.h"
#include "support/FaultyFileSystem.h"
#include "support/OtherProgram.h"

#include <QSignalSpy>
#include <QSqlDriver>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <thread>

#include <sqlite3.h>

#include <sys/resource.h>

using namespace DBSchemaV1;

namespace {

template <class T> QStringList storedNames(DBModelContainer& container) {
    auto ctx = container.makeContext();
    auto all = ctx->fetch<T>({.sortBy = {dbSortBy(&T::name)}});
    QStringList names;
    for (const T* e : all ? all.value() : QList<T*>()) {
        names << e->name();
    }
    return names;
}

// Holds the store's write lock from a connection of its own, as another
// program with the store open in a transaction would.
class WriteLockHolder : public OtherProgram {
public:
    explicit WriteLockHolder(const QString& path)
        : OtherProgram(path) {
        holdWriteLock();
    }
};

// Lets no file of the process grow past one byte, as a full disk would.
class FullDisk {
public:
    FullDisk() {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit full = m_before;
        full.rlim_cur = 1;
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() { release(); }
    void release() { ::setrlimit(RLIMIT_FSIZE, &m_before); }

private:
    rlimit m_before{};
};

} // namespace

class DBSavePartsTest : public StoreFixture {};

// The store's row is changed behind the context's back (by another program):
// a save of another property of the same row leaves that change alone.
TEST_F(DBSavePartsTest, ASaveWritesOnlyTheColumnsThatChanged) {
    auto container = open(60000);
    DBModelContext& main = container->mainContext();
    auto* device = main.create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
    auto* request = main.create<DBModelRequest>(true, QStringLiteral("R"), QStringLiteral("R"));
    request->setDevice(device);
    ASSERT_TRUE(succeeded(main.save()));
    rawExec({QStringLiteral("UPDATE DBModelDevice SET modBusTCPPort = 1502, modBusEndpoint = 'x'"),
             QStringLiteral("UPDATE DBModelRequest SET modBusStartAddress = 9")});

    device->setName(QStringLiteral("renamed"));
    request->setShortName(QStringLiteral("short"));
    ASSERT_TRUE(succeeded(main.save()));

    EXPECT_EQ(rawScalar(QStringLiteral("SELECT name || ' ' || modBusEndpoint || ' ' || "
                                       "modBusTCPPort FROM DBModelDevice"))
                  .toString(),
              QStringLiteral("renamed x 1502"));
    EXPECT_EQ(rawScalar(QStringLiteral("SELECT shortName || ' ' || modBusStartAddress || ' ' || "
                                       "(device IS NOT NULL) FROM DBModelRequest"))
                  .toString(),
              QStringLiteral("short 9 1"));
}

// Another context saves one property; this one has an unsaved edit of another
// property of the same object: it shows both, and its save keeps both.
TEST_F(DBSavePartsTest, AnObjectWithUnsavedEditsTakesWhatAnotherContextSaved) {
    auto container = open(60000);
    DBModelContext& main = container->mainContext();
    main.create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
    ASSERT_TRUE(succeeded(main.save()));
    auto* mine = main.fetch<DBModelDevice>().value().first();
    mine->setName(QStringLiteral("mine"));

    auto other = container->makeContext();
    other->fetch<DBModelDevice>().value().first()->setModBusTCPPort(1502);
    ASSERT_TRUE(succeeded(other->save()));

    EXPECT_EQ(mine->modBusTCPPort(), 1502);
    EXPECT_EQ(mine->name(), QStringLiteral("mine"));
    ASSERT_TRUE(succeeded(main.save()));
    EXPECT_EQ(rawScalar(QStringLiteral("SELECT name || ' ' || modBusTCPPort FROM DBModelDevice"))
                  .toString(),
              QStringLiteral("mine 1502"));
}

// Each cause leaves one change unstorable; the other changes of the same save
// are stored, the failing one stays pending and is named, and it is stored once
// its cause is mended.
TEST_F(DBSavePartsTest, AChangeThatCannotBeStoredDoesNotHoldTheOthersHostage) {
    struct Case {
        const char* name;
        // Makes the change that cannot be stored; returns it and a mend.
        std::function<std::pair<DBEntity*, std::function<void()>>(DBModelContext&)> breakOne;
        DBError::Kind kind;
        QString why;
    };
    const std::vector<Case> cases = {
        {"a step without its Request",
         [](DBModelContext& ctx) -> std::pair<DBEntity*, std::function<void()>> {
             auto* macro = ctx.fetch<DBModelMacro>().value().first();
             auto* step = ctx.create<DBModelMacroRequest>(macro, nullptr, 100, 0);
             return {step, [&ctx, step] {
                         step->setRequest(ctx.fetch<DBModelRequest>().value().first());
                     }};
         },
         DBError::Kind::validationFailed, QStringLiteral("its Request is missing")},
        {"a Device whose identifier is taken",
         [](DBModelContext& ctx) -> std::pair<DBEntity*, std::function<void()>> {
             auto* taken = ctx.fetch<DBModelDevice>().value().first();
             auto* copy =
                 ctx.create<DBModelDevice>(QStringLiteral("copy"), QStringLiteral("h"), 502, 1);
             copy->setDeviceID(taken->deviceID());
             return {copy, [copy] {
                         copy->setDeviceID(QUuid::createUuid());
                     }};
         },
         DBError::Kind::constraintViolation, QStringLiteral("UNIQUE")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeStore();
        auto container = open(60000);
        DBModelContext& ctx = container->mainContext();
        ctx.create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
        ctx.create<DBModelRequest>(true, QStringLiteral("R"), QStringLiteral("R"));
        ctx.create<DBModelMacro>(QStringLiteral("M"), QString(), QString(), true);
        ASSERT_TRUE(succeeded(ctx.save()));
        QSignalSpy failed(&ctx, &DBModelContext::saveFailed);
        QSignalSpy saved(&ctx, &DBModelContext::saved);

        auto [broken, mend] = c.breakOne(ctx);
        ctx.fetch<DBModelMacro>().value().first()->setName(QStringLiteral("M stored"));
        ctx.create<DBModelPanel>(QStringLiteral("P stored"), true);
        const DBStatus status = ctx.save();

        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().kind, c.kind);
        EXPECT_EQ(storedNames<DBModelMacro>(*container), QStringList{QStringLiteral("M stored")});
        EXPECT_EQ(storedNames<DBModelPanel>(*container), QStringList{QStringLiteral("P stored")});
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(saved.count(), 0);
        const auto failures = failed.first().first().value<DBSaveFailures>();
        ASSERT_EQ(failures.size(), 1);
        EXPECT_EQ(failures.first().object, broken);
        EXPECT_TRUE(failures.first().error.description.contains(c.why))
            << failures.first().error.description.toStdString();
        EXPECT_TRUE(broken->hasChanges());
        EXPECT_TRUE(ctx.hasChanges());

        mend();
        EXPECT_TRUE(succeeded(ctx.save()));
        EXPECT_EQ(saved.count(), 1);
        EXPECT_FALSE(ctx.hasChanges());
    }
}

// Nothing of the save is stored, every change stays pending, and the save after
// the cause has gone stores them all.
TEST_F(DBSavePartsTest, AFailureOfTheWholeSaveKeepsEveryChangeForTheNextSave) {
    struct Case {
        const char* name;
        std::function<std::function<void()>(const QString& path)> cause; // returns its end
        DBError::Kind kind;
    };
    const std::vector<Case> cases = {
        {"another program holds the write lock",
         [](const QString& path) -> std::function<void()> {
             auto holder = std::make_shared<WriteLockHolder>(path);
             return [holder] {
                 holder->release();
             };
         },
         DBError::Kind::busy},
        {"the disk is full",
         [](const QString&) -> std::function<void()> {
             auto full = std::make_shared<FullDisk>();
             return [full] {
                 full->release();
             };
         },
         DBError::Kind::ioError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeStore();
        auto container = open(60000);
        DBModelContext& ctx = container->mainContext();
        auto* device = ctx.create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
        ASSERT_TRUE(succeeded(ctx.save()));
        QSignalSpy failed(&ctx, &DBModelContext::saveFailed);

        device->setName(QStringLiteral("renamed"));
        ctx.create<DBModelPanel>(QStringLiteral("P"), true);
        const std::function<void()> end = c.cause(storePath());
        const DBStatus status = ctx.save();
        end();

        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().kind, c.kind) << status.error().description.toStdString();
        ASSERT_EQ(failed.count(), 1);
        EXPECT_EQ(failed.first().first().value<DBSaveFailures>().size(), 2);
        EXPECT_EQ(storedNames<DBModelDevice>(*container), QStringList{QStringLiteral("D")});
        EXPECT_TRUE(storedNames<DBModelPanel>(*container).isEmpty());
        EXPECT_TRUE(device->hasChanges());

        ASSERT_TRUE(succeeded(ctx.save()));
        EXPECT_EQ(storedNames<DBModelDevice>(*container), QStringList{QStringLiteral("renamed")});
        EXPECT_EQ(storedNames<DBModelPanel>(*container), QStringList{QStringLiteral("P")});
    }
}

namespace {

// A page cache of a few pages: a save writes its pages to the log long before
// it commits, so that a disk that fails fails in its middle.
void spillEarly(QSqlDatabase& db) {
    ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("PRAGMA cache_size = 4")));
}

sqlite3* handleOf(const QSqlDatabase& db) {
    return *static_cast<sqlite3* const*>(db.driver()->handle().constData());
}

// The number of rows of a table and of distinct names in it, as stored.
std::pair<qlonglong, qlonglong> storedRows(const QString& path, const char* table) {
    OtherProgram other(path);
    QSqlQuery q(other.database());
    if (q.exec(QStringLiteral("SELECT count(*), count(DISTINCT name) FROM \"%1\"")
                   .arg(QLatin1StringView(table))) &&
        q.next()) {
        return {q.value(0).toLongLong(), q.value(1).toLongLong()};
    }
    return {-1, -1};
}

} // namespace

// The disk fails in the middle of a save (an I/O error, a full disk), while
// the save's first records are written already. SQLite may have rolled the
// transaction back by itself, so nothing of the save may be stored, and
// every change stays pending: the next save stores each record once, whole.
TEST_F(DBSavePartsTest, ADiskThatFailsInTheMiddleOfASaveLeavesNothingHalfDoneAndNothingTwice) {
    struct Case {
        const char* name;
        // Sets the failure off once the save has written a few pages.
        std::function<void(FaultyFileSystem&, QSqlDatabase&)> arm;
        // The writes the disk fails: the failure is the one armed.
        int diskFailures;
    };
    const Case cases[] = {
        {"an I/O error",
         [](FaultyFileSystem& disk, QSqlDatabase& db) {
             spillEarly(db);
             disk.failOneWrite("-wal", 12, SQLITE_IOERR_WRITE);
         },
         1},
        {"a full disk",
         [](FaultyFileSystem& disk, QSqlDatabase& db) {
             spillEarly(db);
             disk.failOneWrite("-wal", 12, SQLITE_FULL);
         },
         1},
        {"the store at its size limit",
         [](FaultyFileSystem&, QSqlDatabase& db) {
             spillEarly(db);
             QSqlQuery q(db);
             ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA page_count")) && q.next());
             const qlonglong pages = q.value(0).toLongLong();
             q.finish();
             ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages + 12)));
         },
         0},
        // Not a failure of the disk, and SQLite keeps the transaction open: the
        // save itself must take back what it wrote before.
        {"a value longer than the store takes",
         [](FaultyFileSystem&, QSqlDatabase& db) {
             sqlite3_limit(handleOf(db), SQLITE_LIMIT_LENGTH, 600);
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        removeStore();
        FaultyFileSystem disk;
        auto container = open(60000);
        DBModelContext& ctx = container->mainContext();
        ctx.setAutosaveEnabled(false);
        auto* kept = ctx.create<DBModelDevice>(QStringLiteral("kept"), QStringLiteral("h"), 502, 1);
        ASSERT_TRUE(succeeded(ctx.save()));
        QSqlDatabase& db = container->store()->database();

        kept->setName(QStringLiteral("kept, renamed"));
        QList<DBModelDevice*> added;
        const QString padding(400, u'x');
        for (int n = 0; n < 300; ++n) {
            added << ctx.create<DBModelDevice>(QStringLiteral("D%1 ").arg(n, 3, 10, QChar(u'0')) +
                                                   padding.left(n < 150 ? 100 : 400),
                                               QStringLiteral("h"), 502, 1);
        }
        c.arm(disk, db);
        const DBStatus status = ctx.save();

        ASSERT_FALSE(status);
        EXPECT_EQ(disk.failures(), c.diskFailures);
        EXPECT_TRUE(
            status.error().description.contains(QStringLiteral("Cannot store the new Device")))
            << "the failure is in the middle of the save: "
            << status.error().description.toStdString();
        EXPECT_EQ(storedRows(storePath(), "DBModelDevice"), std::make_pair(1LL, 1LL));
        EXPECT_EQ(rawScalar(QStringLiteral("SELECT name FROM DBModelDevice")).toString(),
                  QStringLiteral("kept"));
        EXPECT_TRUE(kept->hasChanges());
        EXPECT_TRUE(std::all_of(added.cbegin(), added.cend(),
                                [](const DBModelDevice* d) { return d->hasChanges(); }));

        ASSERT_TRUE(QSqlQuery(db).exec(QStringLiteral("PRAGMA max_page_count = 1073741823")));
        sqlite3_limit(handleOf(db), SQLITE_LIMIT_LENGTH, 1000000000);
        ASSERT_TRUE(succeeded(ctx.save()));
        EXPECT_EQ(storedRows(storePath(), "DBModelDevice"), std::make_pair(301LL, 301LL));
        EXPECT_EQ(rawScalar(QStringLiteral("SELECT count(*) FROM DBModelDevice WHERE name = "
                                           "'kept, renamed' OR name LIKE 'D% x%'"))
                      .toLongLong(),
                  301);
        EXPECT_FALSE(ctx.hasChanges());
    }
}

// Another program deleted the row of a Device the user then renames: the
// rename cannot be stored and is never reported as stored; the rest of the
// save is.
TEST_F(DBSavePartsTest, AChangeToARowAnotherProgramDeletedIsAFailureOfItsOwn) {
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    ctx.setAutosaveEnabled(false);
    auto* gone = ctx.create<DBModelDevice>(QStringLiteral("DevA"), QStringLiteral("h"), 502, 1);
    ASSERT_TRUE(succeeded(ctx.save()));
    rawExec({QStringLiteral("DELETE FROM DBModelDevice")});
    QSignalSpy saved(&ctx, &DBModelContext::saved);
    QSignalSpy failed(&ctx, &DBModelContext::saveFailed);

    gone->setName(QStringLiteral("DevA renamed"));
    ctx.create<DBModelPanel>(QStringLiteral("P"), true);
    const DBStatus status = ctx.save();

    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().kind, DBError::Kind::rowGone);
    EXPECT_EQ(saved.count(), 0);
    ASSERT_EQ(failed.count(), 1);
    const auto failures = failed.first().first().value<DBSaveFailures>();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_EQ(failures.first().object, gone);
    EXPECT_TRUE(gone->hasChanges()) << "the edit stays on screen";
    EXPECT_EQ(storedNames<DBModelPanel>(*container), QStringList{QStringLiteral("P")});
    EXPECT_TRUE(storedNames<DBModelDevice>(*container).isEmpty()) << "nothing was recreated";
}

// An object made and deleted again before any save leaves nothing to write:
// its save takes no write lock, and succeeds while another program holds it.
TEST_F(DBSavePartsTest, ASaveWithNothingToWriteSucceedsWhileAnotherProgramHoldsTheLock) {
    auto container = open(60000);
    DBModelContext& ctx = container->mainContext();
    ctx.setAutosaveEnabled(false);
    QSignalSpy saved(&ctx, &DBModelContext::saved);
    ctx.deleteObject(ctx.create<DBModelPanel>(QStringLiteral("P"), true));
    ASSERT_TRUE(ctx.hasChanges());

    WriteLockHolder holder(storePath());
    EXPECT_TRUE(succeeded(ctx.save()));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(ctx.hasChanges());
    EXPECT_TRUE(ctx.fetch<DBModelPanel>().value().isEmpty());
}

// A save gives up at once when another program holds the store's write lock,
// however long reads may wait for a lock: the window that saves keeps
// answering. Asked to wait, it takes the lock as soon as it is free.
TEST_F(DBSavePartsTest, ASaveWaitsForAnotherProgramsWriteLockOnlyWhenAsked) {
    DBStoreConfiguration slow = configuration(60000);
    slow.busyTimeoutMilliseconds = 120000;
    auto container = openStoreOrFail(slow);
    DBModelContext& ctx = container->mainContext();
    ctx.setAutosaveEnabled(false);
    ctx.create<DBModelDevice>(QStringLiteral("D"), QStringLiteral("h"), 502, 1);
    {
        WriteLockHolder holder(storePath());
        const auto started = std::chrono::steady_clock::now();
        const DBStatus status = ctx.save();
        ASSERT_FALSE(status);
        EXPECT_EQ(status.error().kind, DBError::Kind::busy);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60))
            << "a save without a wait must not wait for the read time-out";
        EXPECT_TRUE(ctx.hasChanges());
    }

    // Another program holds the lock for a moment, from a thread of its own.
    std::atomic<bool> holding{false};
    std::thread other([&] {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(storePath().toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        holding = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    });
    while (!holding) {
        std::this_thread::yield();
    }
    const DBStatus waited = ctx.save(std::chrono::seconds(60));
    other.join();
    EXPECT_TRUE(succeeded(waited));
    EXPECT_EQ(storedNames<DBModelDevice>(*container), QStringList{QStringLiteral("D")});
}
