// The instance lock: held by one open of the file at a time, dropped when its
// holder goes, whatever the file holds, and never inherited by programs the
// holder starts.
#include "app/InstanceLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

// Each test gets a fresh temporary directory, so no lock file from another test can interfere.
class InstanceLockTest : public ::testing::Test {
protected:
    QString lockPath() const { return dir.filePath(QStringLiteral("ModbusQuillon.lock")); }

    QTemporaryDir dir;
};

TEST_F(InstanceLockTest, OneHolderAtATimeUntilItLetsGo) {
    // Held through a unique_ptr so the holder can be destroyed partway through the test.
    auto first = std::make_unique<InstanceLock>(lockPath());
    ASSERT_EQ(first->tryAcquire(), InstanceLock::Result::acquired);
    InstanceLock second(lockPath());
    EXPECT_EQ(second.tryAcquire(), InstanceLock::Result::heldByAnother);
    EXPECT_FALSE(second.isHeld());

    // Destroying the holder drops the lock, which lets the second instance acquire it.
    first.reset();

    EXPECT_EQ(second.tryAcquire(), InstanceLock::Result::acquired);
    EXPECT_TRUE(second.isHeld());
}

TEST_F(InstanceLockTest, WhatALeftoverFileHoldsNeverBlocks) {
    // Three leftovers: an empty file, arbitrary bytes, and a text holding this very process's id.
    // Each must be acquired anyway, so the lock never depends on what the file contains.
    const QByteArray contents[] = {
        {},
        QByteArray("\xff\xfe garbage \x00\x01", 14),
        // A live process's id, as a lock that trusted its contents would read it.
        QByteArray::number(QCoreApplication::applicationPid()) + "\nModbusQuillon\nlocalhost\n",
    };
    for (const QByteArray& content : contents) {
        SCOPED_TRACE(content.toHex().toStdString());
        QFile file(lockPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        file.close();

        InstanceLock lock(lockPath());
        EXPECT_EQ(lock.tryAcquire(), InstanceLock::Result::acquired);
    }
}

TEST_F(InstanceLockTest, ProgramStartedByTheHolderDoesNotKeepTheLock) {
    auto holder = std::make_unique<InstanceLock>(lockPath());
    ASSERT_EQ(holder->tryAcquire(), InstanceLock::Result::acquired);
    QProcess child;
    // A child started while the lock is held; if the child inherited the lock, the next acquire
    // would fail until it ended.
    child.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(child.waitForStarted(10000));

    holder.reset();
    InstanceLock next(lockPath());
    // The result is taken while the child is still running, before it is killed.
    const InstanceLock::Result result = next.tryAcquire();

    child.kill();
    child.waitForFinished(10000);
    EXPECT_EQ(result, InstanceLock::Result::acquired);
}

TEST_F(InstanceLockTest, NoteReplacesTheLastOne) {
    InstanceLock lock(lockPath());
    // A note can only be written once the lock is held.
    EXPECT_FALSE(lock.writeNote("before the lock")) << "only the holder writes";
    ASSERT_EQ(lock.tryAcquire(), InstanceLock::Result::acquired);

    ASSERT_TRUE(lock.writeNote("/run/user/1000/ModbusQuillon-0123456789abcdef.socket"));
    // A short note after a longer one must leave nothing of the first behind.
    ASSERT_TRUE(lock.writeNote("/tmp/short"));

    EXPECT_EQ(InstanceLock::readNote(lockPath()), QByteArray("/tmp/short"));
    // Reading the note of a missing file gives an empty array.
    EXPECT_EQ(InstanceLock::readNote(dir.filePath(QStringLiteral("missing"))), QByteArray());
}

TEST_F(InstanceLockTest, FailureNamesTheFileAndTheReason) {
    struct Case {
        const char* name;
        QString path;
        QString reason;
    };
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));
    const Case cases[] = {
        {"a folder in its place", dir.filePath(QStringLiteral("folder")),
         QStringLiteral("Is a directory")},
        {"a missing folder", dir.filePath(QStringLiteral("missing/ModbusQuillon.lock")),
         QStringLiteral("No such file or directory")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InstanceLock lock(c.path);
        EXPECT_EQ(lock.tryAcquire(), InstanceLock::Result::failed);
        // The error text is the path, a colon and space, then the system's reason.
        EXPECT_EQ(lock.errorString(), c.path + QStringLiteral(": ") + c.reason);
    }
}

} // namespace
