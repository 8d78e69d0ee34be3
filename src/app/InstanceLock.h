#pragma once

#include <QByteArray>
#include <QString>

// An exclusive lock on a file that the kernel holds for this process (flock)
// and drops the moment the process ends, however it ends: a kill at any
// moment leaves a file that blocks nobody, whatever it holds. The file is
// never deleted, since a second file of the same name would be a second lock.
//
// The holder may keep a short note in the file (the running instance writes
// where it listens); the note is only a hint for others and never decides who
// holds the lock.
class InstanceLock {
public:
    enum class Result {
        acquired,
        // Another open of the file holds it (another process, or another
        // InstanceLock in this one).
        heldByAnother,
        // The file cannot be made or locked; errorString() says why.
        failed,
    };

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Creates the file when missing and takes the lock without waiting.
    Result tryAcquire();
    bool isHeld() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }
    const QString& path() const { return m_path; }

    // Replaces the note; only while the lock is held.
    bool writeNote(const QByteArray& note);
    // The note in a lock file, read without taking the lock; empty when the
    // file cannot be read.
    static QByteArray readNote(const QString& path);

private:
    QString m_path;
    QString m_error;
    int m_fd = -1;
};
