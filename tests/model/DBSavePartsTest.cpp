// A save writes what changed and nothing else, and one change that cannot be
// stored does not keep the others from being stored; a failure of the whole
// save (a busy store, a full disk) keeps every change for the next try.

#include "ModelTestSupport.h"

#include <QSignalSpy>

#include <csignal>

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
class WriteLockHolder {
public:
    explicit WriteLockHolder(const QString& path) {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name());
        m_db.setDatabaseName(path);
        if (m_db.open()) {
            QSqlQuery(m_db).exec(QStringLiteral("BEGIN IMMEDIATE"));
        }
    }
    ~WriteLockHolder() {
        release();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name());
    }
    void release() {
        if (m_db.isOpen()) {
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
            m_db.close();
        }
    }

private:
    static QString name() { return QStringLiteral("write-lock-holder"); }
    QSqlDatabase m_db;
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
