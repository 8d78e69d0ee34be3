// Creating the container: a new store, WAL companions, the recorded schema, and
// the files that must fail (garbage, another schema version, a foreign database)
// against the store that is only busy.

#include "ModelTestSupport.h"
#include "model/DBStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>

#include <sys/resource.h>
#include <unistd.h>

using namespace DBSchemaV1;

namespace {
// Shorthand for QFile::exists, used for the store file and its -shm and -wal companions.
bool exists(const QString& path) {
    return QFile::exists(path);
}
} // namespace

class DBModelContainerTest : public StoreFixture {};

TEST_F(DBModelContainerTest, NewStoreIsWalWithCompanionsAndRecordsItsSchema) {
    {
        // The container lives only in this scope, so its connection is closed before the checks
        // below expect the companions to be gone.
        auto container = open();
        ASSERT_TRUE(container);
        EXPECT_EQ(container->configuration().name, QStringLiteral("ModbusQuillon"));
        EXPECT_EQ(container->storePath(), storePath());
        EXPECT_TRUE(exists(storePath()));
        // In WAL journal mode, SQLite keeps the -shm and -wal files next to the store while a
        // connection is open.
        EXPECT_TRUE(exists(storePath() + QStringLiteral("-shm")));
        EXPECT_TRUE(exists(storePath() + QStringLiteral("-wal")));

        QSqlQuery q(container->store()->database());
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA foreign_keys")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 1);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("wal"));
    }
    // The last connection closed cleanly: SQLite removed the companions.
    EXPECT_FALSE(exists(storePath() + QStringLiteral("-wal")));
    EXPECT_FALSE(exists(storePath() + QStringLiteral("-shm")));

    // A separate connection named "check" reads the file directly, without the container, to see
    // what was actually written to disk.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
    db.setDatabaseName(storePath());
    ASSERT_TRUE(db.open());
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA user_version")) && q.next());
        // The store must record user_version 10000; the failure cases below change this number to
        // make a store incompatible.
        EXPECT_EQ(q.value(0).toInt(), 10000);
        // ORDER BY key sorts the keys as configuration, schema, version, so the values come back
        // as ModbusQuillon, DBSchemaV1, 1.0.0.
        ASSERT_TRUE(q.exec(
            QStringLiteral("SELECT value FROM DBStoreMetadata WHERE key IN ('schema', 'version', "
                           "'configuration') ORDER BY key")));
        QStringList values;
        while (q.next()) {
            values << q.value(0).toString();
        }
        EXPECT_EQ(values, (QStringList{QStringLiteral("ModbusQuillon"),
                                       QStringLiteral("DBSchemaV1"), QStringLiteral("1.0.0")}));
    }
    db.close();
    // The handle is emptied before removeDatabase, because Qt warns about, and keeps, a connection
    // that is still in use.
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("check"));

    // Reopening the store it made succeeds.
    EXPECT_TRUE(open());
}

TEST_F(DBModelContainerTest, DefaultStoreIsInTheApplicationSupportFolder) {
    EXPECT_TRUE(DBModelContainer::defaultStorePath().endsWith(
        QStringLiteral("/ModbusQuillon/ModbusQuillon.store")));
}

// For each case: delete the files, prepare one, and expect create() to fail with the case's kind,
// a description containing its text, and mayRecreateStore() true.
TEST_F(DBModelContainerTest, UnopenableFilesFailWithTheirCause) {
    struct Case {
        const char* name;
        std::function<void()> prepare;
        DBError::Kind kind;
        QString descriptionPart;
    };
    const std::vector<Case> cases = {
        {"garbage",
         [this] {
             QFile f(storePath());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             // 4096 bytes of 'x' contain no SQLite header.
             f.write(QByteArray(4096, 'x'));
         },
         DBError::Kind::notADatabase, QStringLiteral("not a readable SQLite database")},
        {"another schema version",
         [this] {
             { ASSERT_TRUE(open()); }
             // The container is closed first (the block above), then the file is changed directly:
             // both the version number and the version text now differ.
             rawExec({QStringLiteral("PRAGMA user_version = 20000"),
                      QStringLiteral("UPDATE DBStoreMetadata SET value = '2.0.0' WHERE key = "
                                     "'version'")});
         },
         DBError::Kind::incompatibleSchema, QStringLiteral("schema version 2.0.0")},
        // Each mark of the version says so on its own.
        {"another version text only",
         [this] {
             { ASSERT_TRUE(open()); }
             // Only the version text differs; the expected description ends with "1.0.1;",
             // matching that exact text.
             rawExec({QStringLiteral("UPDATE DBStoreMetadata SET value = '1.0.1' WHERE key = "
                                     "'version'")});
         },
         DBError::Kind::incompatibleSchema, QStringLiteral("schema version 1.0.1;")},
        {"another version number only",
         [this] {
             { ASSERT_TRUE(open()); }
             // Only the number differs; the description names the text version and the number
             // together.
             rawExec({QStringLiteral("PRAGMA user_version = 10001")});
         },
         DBError::Kind::incompatibleSchema,
         QStringLiteral("schema version 1.0.0 (version number 10001)")},
        {"a database of another program",
         [this] { rawExec({QStringLiteral("CREATE TABLE notes (id INTEGER, text TEXT)")}); },
         DBError::Kind::incompatibleSchema, QStringLiteral("no DBSchemaV1 schema")},
        {"a table without its columns",
         [this] {
             { ASSERT_TRUE(open()); }
             // The table is kept but one of its columns is removed, and the description must name
             // that column.
             rawExec({QStringLiteral("ALTER TABLE DBModelDevice DROP COLUMN modBusTCPUnit")});
         },
         DBError::Kind::incompatibleSchema, QStringLiteral("modBusTCPUnit")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store and both companions are removed, so every case starts with no file at all.
        for (const QString& suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}) {
            QFile::remove(storePath() + suffix);
        }
        c.prepare();
        auto created = DBModelContainer::create(configuration());
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error().kind, c.kind);
        EXPECT_TRUE(created.error().mayRecreateStore());
        EXPECT_TRUE(created.error().description.contains(c.descriptionPart))
            << created.error().description.toStdString();
        // The failed attempt let go of the file: recovery can delete it and start anew.
        ASSERT_TRUE(QFile::remove(storePath()));
        QFile::remove(storePath() + QStringLiteral("-shm"));
        QFile::remove(storePath() + QStringLiteral("-wal"));
        // Once the bad file is gone, a fresh store can be created in its place.
        EXPECT_TRUE(open());
    }
}

// Another connection holds a lock, which should make the store busy, not broken.
TEST_F(DBModelContainerTest, LockedStoreIsBusyNotUnopenable) {
    { ASSERT_TRUE(open()); }
    // Another connection holds the store exclusively.
    QSqlDatabase holder =
        QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
    holder.setDatabaseName(storePath());
    ASSERT_TRUE(holder.open());
    {
        QSqlQuery q(holder);
        // Exclusive locking mode, an exclusive transaction and a write that sets each value to
        // itself keep the lock held while create() runs.
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE")));
        ASSERT_TRUE(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        ASSERT_TRUE(q.exec(QStringLiteral("UPDATE DBStoreMetadata SET value = value")));

        auto created = DBModelContainer::create(configuration());
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error().kind, DBError::Kind::busy)
            << created.error().description.toStdString();
        // Busy is not a reason to recreate: deleting a store another process holds would lose
        // data.
        EXPECT_FALSE(created.error().mayRecreateStore());
        // Rolled back, so the UPDATE leaves nothing behind and the reopen below sees the original
        // store.
        ASSERT_TRUE(q.exec(QStringLiteral("ROLLBACK")));
    }
    holder.close();
    holder = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // The store was never touched.
    EXPECT_TRUE(open());
}

TEST_F(DBModelContainerTest, StoreThatMayNotBeReadIsKeptNotUnopenable) {
    // Root ignores file permissions, so the unreadable-file case cannot happen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "file permissions do not bind the super-user";
    }
    { ASSERT_TRUE(open()); }
    // The store file and each companion in turn is made unreadable.
    for (const QString& suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}) {
        SCOPED_TRACE(suffix.toStdString());
        const QString file = storePath() + suffix;
        // After a clean close the companions are gone (see the first test), so an empty one is
        // made to have something to lock.
        if (!QFileInfo::exists(file)) {
            QFile created(file);
            ASSERT_TRUE(created.open(QIODevice::WriteOnly));
        }
        // An empty permission set: no one may read or write the file.
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::Permissions()));

        auto created = DBModelContainer::create(configuration());

        // Permissions are restored before any ASSERT, so a failing check cannot leave an
        // unreadable file that breaks later cases and cleanup.
        ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        ASSERT_FALSE(created);
        EXPECT_EQ(created.error().kind, DBError::Kind::cannotOpen)
            << created.error().description.toStdString();
        EXPECT_FALSE(created.error().mayRecreateStore());
        // The description names the exact file that could not be read, companion suffix included.
        EXPECT_TRUE(created.error().description.contains(file + QStringLiteral(" may not be read")))
            << created.error().description.toStdString();
        EXPECT_TRUE(open());
    }
}

// Files that stop SQLite before it can read the store: the store is never one
// to recreate, and the description names the cause.
TEST_F(DBModelContainerTest, StoreThatCannotBeOpenedIsKeptWithItsCause) {
    // Each case puts something in the way of a file SQLite must open, and expects an exact
    // description.
    struct Case {
        const char* name;
        std::function<void()> prepare;
        QString cause;
    };
    const Case cases[] = {
        {"a folder in the -wal companion's place",
         [this] { ASSERT_TRUE(QDir().mkdir(storePath() + QStringLiteral("-wal"))); },
         storePath() + QStringLiteral("-wal is not a regular file.")},
        {"a folder in the -shm companion's place",
         [this] { ASSERT_TRUE(QDir().mkdir(storePath() + QStringLiteral("-shm"))); },
         storePath() + QStringLiteral("-shm is not a regular file.")},
        {"a store that is a link to /dev/null",
         [this] {
             ASSERT_TRUE(QFile::remove(storePath()));
             // The store becomes a symbolic link to /dev/null, which exists but is not a regular
             // file.
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), storePath()));
         },
         storePath() + QStringLiteral(" is not a regular file.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        { ASSERT_TRUE(open()); }
        c.prepare();

        auto created = DBModelContainer::create(configuration());

        ASSERT_FALSE(created);
        EXPECT_EQ(created.error().kind, DBError::Kind::cannotOpen);
        EXPECT_FALSE(created.error().mayRecreateStore());
        EXPECT_EQ(created.error().description, c.cause);
        // Cleanup for every case: rmdir does nothing when the path is not a directory.
        QDir().rmdir(storePath() + QStringLiteral("-wal"));
        QDir().rmdir(storePath() + QStringLiteral("-shm"));
        QFile::remove(storePath());
    }
    // The link case must not have made a companion next to the link's target.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/dev/null-wal")));
}

TEST_F(DBModelContainerTest, NoFileDescriptorLeftIsCannotOpenWithTheSystemError) {
    { ASSERT_TRUE(open()); }
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Every descriptor number below the lowest free one is in use: with the
    // limit there, no file can be opened.
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit low = saved;
    // Only the soft limit is lowered; the hard limit stays, so it can be raised back.
    low.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);

    auto created = DBModelContainer::create(configuration());

    // The limit is restored before any ASSERT, so a failure cannot leave the rest of the test
    // process unable to open files.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error().kind, DBError::Kind::cannotOpen)
        << created.error().description.toStdString();
    EXPECT_FALSE(created.error().mayRecreateStore());
    EXPECT_TRUE(created.error().description.contains(QStringLiteral("(Too many open files)")))
        << created.error().description.toStdString();
    EXPECT_TRUE(open()) << "the store is as it was";
}

// A context made before close() keeps its unsaved changes, but can no longer reach the store.
TEST_F(DBModelContainerTest, ClosedContainerReportsClosedToItsContexts) {
    auto container = open();
    ASSERT_TRUE(container);
    auto ctx = container->makeContext();
    ctx->create<DBModelPanel>(QStringLiteral("P"), true);
    container->close();
    EXPECT_FALSE(container->isOpen());
    // Save fails with closed, and the Panel created above is still a pending change.
    const DBStatus saved = ctx->save();
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, DBError::Kind::closed);
    EXPECT_TRUE(ctx->hasChanges());
    // With the container destroyed, a fetch through the context that outlived it still fails.
    container.reset();
    EXPECT_FALSE(ctx->fetch<DBModelPanel>());
}
