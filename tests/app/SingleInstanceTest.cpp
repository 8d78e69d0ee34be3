// One running instance per store, with real processes: a later launch hands
// over to the running one and leaves the store alone, racing launches make one
// instance, a kill at any moment blocks no later launch, and a running instance
// that does not answer makes the later launch fail with the message.
#include "app/SingleInstance.h"
#include "StartupFixture.h"
#include "app/InstanceLock.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QThread>

#include <csignal>
#include <vector>

namespace {

class SingleInstanceTest : public StartupFixture {};

TEST_F(SingleInstanceTest, SecondInstanceHandsOverAndLeavesTheStoreUntouched) {
    // The running instance here holds only the instance lock, so the store
    // below is not its: a launch that opened it would recreate it.
    const auto running = startDriver(QStringLiteral("guard"));
    const QByteArray garbage = QByteArray("not a database ").repeated(100);
    writeFile(storePath(), garbage);

    const Outcome run = this->run(Launch::application());

    EXPECT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringList{});
    EXPECT_EQ(readFile(storePath()), garbage);
    EXPECT_FALSE(QFileInfo::exists(storePath() + QStringLiteral("-wal")));
    EXPECT_EQ(
        QDir(dataFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
        (QStringList{QStringLiteral("ModbusQuillon.lock"), QStringLiteral("ModbusQuillon.store")}));
    EXPECT_EQ(nextLine(*running), QByteArray("activated"));
    stop(*running);
}

TEST_F(SingleInstanceTest, RunningInstanceIsActivatedByASecondDriver) {
    const auto running = startDriver(QStringLiteral("serve"));
    const QByteArray store = readFile(storePath());

    const Outcome run = runDriver();

    EXPECT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_EQ(run.out, QStringList{QStringLiteral("handover|delivered")});
    EXPECT_EQ(nextLine(*running), QByteArray("activated"));
    stop(*running);
    EXPECT_EQ(readFile(storePath()), store);
}

TEST_F(SingleInstanceTest, InstanceLeftByACrashDoesNotBlockTheNextLaunch) {
    const auto crashed = startDriver(QStringLiteral("serve"));
    stop(*crashed); // SIGKILL: the lock and socket files stay behind
    EXPECT_FALSE(QDir(path("run")).entryList(QDir::Files | QDir::System).isEmpty());

    const Outcome run = runDriver();

    EXPECT_TRUE(run.ended(0)) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("done")));
    EXPECT_FALSE(run.recreated());

    const auto next = startDriver(QStringLiteral("serve"));
    const Outcome handedOver = runDriver();
    EXPECT_EQ(handedOver.out, QStringList{QStringLiteral("handover|delivered")});
    stop(*next);
}

TEST_F(SingleInstanceTest, RacingLaunchesMakeOneInstanceAndOneSeeding) {
    constexpr int launches = 20;
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int i = 0; i < launches; ++i) {
        processes.push_back(std::make_unique<QProcess>());
        startProcess(*processes.back(), Launch::driver(QStringLiteral("serve")));
    }
    // Every launch but the running instance ends after its hand-over.
    std::vector<Outcome> handedOver;
    const QDeadlineTimer deadline(60000);
    while (static_cast<int>(handedOver.size()) < launches - 1 && !deadline.hasExpired()) {
        for (auto& process : processes) {
            // Lets the process notice that its program has ended.
            if (process && process->waitForFinished(10)) {
                handedOver.push_back(finish(*process));
                process.reset();
            }
        }
    }
    QProcess* instance = nullptr;
    for (auto& process : processes)
        if (process)
            instance = process.get();
    ASSERT_EQ(static_cast<int>(handedOver.size()), launches - 1);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(sendSignal(*instance, SIGTERM));
    const Outcome running = finish(*instance);

    ASSERT_TRUE(running.ended(0)) << running.err.toStdString();
    EXPECT_TRUE(running.out.contains(QStringLiteral("ready")));
    const QString seeding =
        QStringLiteral("syslog|debug|[AppLogger/ModbusQuillonApp] Initialising Database");
    EXPECT_EQ(running.out.count(seeding), 1);
    int delivered = 0;
    for (const Outcome& launch : handedOver) {
        // A slow start-up of the instance may make a hand-over time out, but
        // no later launch ever opens the store.
        if (launch.ended(0)) {
            EXPECT_EQ(launch.out, QStringList{QStringLiteral("handover|delivered")});
            ++delivered;
        } else {
            EXPECT_TRUE(launch.ended(1)) << launch.err.toStdString();
            EXPECT_EQ(launch.out, QStringList{QStringLiteral("handover|failed")});
        }
    }
    EXPECT_EQ(running.out.count(QStringLiteral("activated")), delivered)
        << "a hand-over counts as delivered only once the instance has acted on it";

    const auto container = openStore();
    ASSERT_TRUE(container);
    auto context = container->makeContext();
    EXPECT_EQ(context->fetchCount<DBSchemaV1::DBModelApp>().value(), 1);
    EXPECT_EQ(context->fetchCount<DBSchemaV1::DBModelFunction>().value(), 9);
}

TEST_F(SingleInstanceTest, KillAtAnyMomentOfTheStartNeverBlocksTheNextLaunch) {
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        QProcess killed;
        startProcess(killed, Launch::driver(QStringLiteral("serve")));
        QThread::msleep(QRandomGenerator::global()->bounded(101));
        stop(killed);

        const Outcome next = runDriver();

        ASSERT_TRUE(next.ended(0)) << next.err.toStdString();
        EXPECT_TRUE(next.out.contains(QStringLiteral("done")));
        EXPECT_FALSE(next.recreated()) << "SQLite's commits are atomic, even under a kill";
    }
}

TEST_F(SingleInstanceTest, InstanceThatDoesNotAnswerEndsTheLaterLaunchWithTheMessage) {
    const auto running = startDriver(QStringLiteral("serve"));
    ASSERT_TRUE(sendSignal(*running, SIGSTOP));

    const Outcome run = this->run(Launch::application());

    stop(*running);
    EXPECT_TRUE(run.ended(1)) << run.exitCode;
    EXPECT_EQ(run.lastError(),
              QStringLiteral("ModbusQuillon is already running but did not answer"));
    EXPECT_EQ(run.out, QStringList{});
}

// The later launch's side of the hand-over, in this process: the lock is held
// here, and the instance it names never answers.
TEST(SingleInstanceHandOver, AnInstanceThatDoesNotAnswerHasItsWholeFiveSeconds) {
    struct Case {
        const char* name;
        bool listening;
    };
    const Case cases[] = {
        {"stopped: it is connected to but never reads", true},
        {"not listening (yet)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        InstanceLock running(folder.filePath(QStringLiteral("ModbusQuillon.lock")));
        ASSERT_EQ(running.tryAcquire(), InstanceLock::Result::acquired);
        const QString socket = folder.filePath(QStringLiteral("running.socket"));
        QLocalServer server;
        if (c.listening) {
            ASSERT_TRUE(server.listen(socket)) << server.errorString().toStdString();
        }
        running.writeNote(QFile::encodeName(socket));

        SingleInstance later(folder.path());
        ASSERT_EQ(later.claim(), SingleInstance::Claim::otherInstanceRunning);
        QSignalSpy finished(&later, &SingleInstance::handOverFinished);
        QElapsedTimer waited;
        waited.start();
        later.handOver();
        ASSERT_TRUE(finished.wait(30000));
        EXPECT_FALSE(finished.first().first().toBool());
        EXPECT_GE(waited.elapsed(), 5000) << "gave up before the five seconds";
    }
}

} // namespace
