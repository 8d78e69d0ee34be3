// Automatic saving of the main context: shortly after a change, at quit, at close,
// and again after a failed attempt, without losing the changes.

#include "ModelTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSignalSpy>

using namespace DBSchemaV1;

namespace {

template <class T> QString storedName(DBModelContainer& container) {
    auto ctx = container.makeContext();
    auto all = ctx->fetch<T>();
    return all && !all.value().isEmpty() ? all.value().first()->name() : QString();
}

} // namespace

class DBAutosaveTest : public StoreFixture {};

TEST_F(DBAutosaveTest, AnEditIsSavedShortlyAfterwardsWithoutAnExplicitSave) {
    {
        auto container = open();
        auto ctx = container->makeContext();
        ctx->create<DBModelDevice>(QStringLiteral("before"), QStringLiteral("h"), 502, 1);
        ASSERT_TRUE(succeeded(ctx->save()));
    }
    auto container = open(50);
    DBModelContext& main = container->mainContext();
    EXPECT_TRUE(main.autosaveEnabled());
    auto* device = main.fetch<DBModelDevice>().value().first();
    QSignalSpy saved(&main, &DBModelContext::saved);

    device->setName(QStringLiteral("a"));
    device->setName(QStringLiteral("ab"));
    device->setModBusTCPPort(1502);
    EXPECT_TRUE(main.hasChanges());
    ASSERT_TRUE(saved.wait(5000));
    EXPECT_EQ(saved.count(), 1); // three writes, one save
    EXPECT_FALSE(main.hasChanges());
    EXPECT_EQ(storedName<DBModelDevice>(*container), QStringLiteral("ab"));

    // An independent context is not saved automatically.
    auto other = container->makeContext();
    EXPECT_FALSE(other->autosaveEnabled());
}

// The delay counts from the first unsaved change: a steady typist, editing far
// more often than the delay, still has the work saved while still typing.
TEST_F(DBAutosaveTest, SteadyEditsAreSavedWithoutWaitingForAPause) {
    auto container = open(200);
    DBModelContext& main = container->mainContext();
    auto* panel = main.create<DBModelPanel>(QStringLiteral("0"), true);
    QSignalSpy saved(&main, &DBModelContext::saved);

    const QDeadlineTimer editing(5000); // 25 delays
    int edits = 0;
    do {
        panel->setName(QString::number(++edits));
    } while (!saved.wait(10) && !editing.hasExpired());
    ASSERT_EQ(saved.count(), 1) << "no save during " << edits << " edits";
    EXPECT_EQ(storedName<DBModelPanel>(*container), QString::number(edits));
}

TEST_F(DBAutosaveTest, QuitSavesPendingEdits) {
    auto container = open(60000);
    DBModelContext& main = container->mainContext();
    main.create<DBModelPanel>(QStringLiteral("at quit"), true);
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit",
                                          Qt::DirectConnection));
    EXPECT_FALSE(main.hasChanges());
    EXPECT_EQ(storedName<DBModelPanel>(*container), QStringLiteral("at quit"));
}

TEST_F(DBAutosaveTest, ClosingTheContainerSavesPendingEdits) {
    {
        auto container = open(60000);
        container->mainContext().create<DBModelMacro>(QStringLiteral("at close"), QString(),
                                                      QString(), true);
    }
    auto container = open();
    EXPECT_EQ(storedName<DBModelMacro>(*container), QStringLiteral("at close"));
}

TEST_F(DBAutosaveTest, AFailedAutomaticSaveKeepsItsChangesForTheNextTry) {
    auto container = open(20);
    DBModelContext& main = container->mainContext();
    QSignalSpy failed(&main, &DBModelContext::autosaveFailed);
    QSignalSpy saved(&main, &DBModelContext::saved);
    auto* macro = main.create<DBModelMacro>(QStringLiteral("M"), QString(), QString(), true);
    // A step without its Request cannot be stored yet.
    auto* step = main.create<DBModelMacroRequest>(macro, nullptr, 100, 0);
    ASSERT_TRUE(failed.wait(5000));
    EXPECT_EQ(failed.first().first().value<DBError>().kind, DBError::Kind::validationFailed);
    EXPECT_TRUE(main.hasChanges());
    // The Macro itself could be stored, and was: only the step waits.
    EXPECT_EQ(storedName<DBModelMacro>(*container), QStringLiteral("M"));
    EXPECT_TRUE(step->hasChanges());

    // The next change brings the next try, with everything still pending.
    auto* request = main.create<DBModelRequest>(true, QString(), QStringLiteral("R"));
    step->setRequest(request);
    ASSERT_TRUE(saved.wait(5000));
    EXPECT_FALSE(main.hasChanges());
    auto ctx = container->makeContext();
    EXPECT_EQ(entityCounts(*ctx), (std::vector<qsizetype>{0, 0, 0, 1, 1, 1, 0, 0}));
}
