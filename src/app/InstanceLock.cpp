/*
 * Wraps flock on one descriptor: tryAcquire() opens or creates the file and takes an exclusive
 * lock without waiting, keeping the descriptor in m_fd as the sign that the lock is held, and the
 * destructor closes it. writeNote() rewrites the file through that descriptor, while readNote()
 * opens the path on its own and never touches the lock.
 */
#include "app/InstanceLock.h"

#include "logging/FileProblem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

constexpr qsizetype maxNoteSize = 4096;

} // namespace

InstanceLock::InstanceLock(QString path)
    : m_path(std::move(path)) {}

InstanceLock::~InstanceLock() {
    // Closing the only descriptor of the open file drops the lock.
    if (m_fd >= 0)
        ::close(m_fd);
}

InstanceLock::Result InstanceLock::tryAcquire() {
    // Already held: repeated calls return acquired without reopening.
    if (m_fd >= 0)
        return Result::acquired;
    m_error.clear();
    const QByteArray name = QFile::encodeName(m_path);
    // Close-on-exec: a program started from here must not keep the lock
    // alive after this process has ended.
    int fd = -1;
    do {
        // Mode 0600 applies only when the file is created; open and flock are both retried when a
        // signal interrupts them (EINTR).
        fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int errnum = errno;
        m_error = QStringLiteral("%1: %2").arg(m_path, FileProblem::systemText(errnum));
        // For permission and read-only errors, the folder's own problem, when FileProblem finds
        // one, is added to the message.
        if (errnum == EACCES || errnum == EPERM || errnum == EROFS) {
            const QString folder = FileProblem::folderProblem(QFileInfo(m_path).absolutePath());
            if (!folder.isEmpty())
                m_error += QStringLiteral("; ") + folder;
        }
        return Result::failed;
    }
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int errnum = errno;
        ::close(fd);
        // EWOULDBLOCK means another open of the file holds the lock; this is not an error, so
        // m_error stays empty.
        if (errnum == EWOULDBLOCK)
            return Result::heldByAnother;
        m_error = QStringLiteral("%1: %2").arg(m_path, FileProblem::systemText(errnum));
        return Result::failed;
    }
    // The descriptor is kept only on success, so on every failure m_fd stays -1 and isHeld() stays
    // false.
    m_fd = fd;
    return Result::acquired;
}

bool InstanceLock::writeNote(const QByteArray& note) {
    // Truncating first means a shorter note leaves no tail of the old one.
    if (m_fd < 0 || ::ftruncate(m_fd, 0) != 0)
        return false;
    qsizetype written = 0;
    while (written < note.size()) {
        // pwrite at offset `written` ignores the descriptor's position; a short write loops on the
        // rest, e.g. 10 of 30 bytes continues at offset 10.
        const ssize_t n = ::pwrite(m_fd, note.constData() + written,
                                   static_cast<size_t>(note.size() - written), written);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure, which ends the loop instead of spinning.
        if (n <= 0)
            return false;
        written += n;
    }
    return true;
}

QByteArray InstanceLock::readNote(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reads at most maxNoteSize bytes, so a larger file yields only its first 4096.
    return file.read(maxNoteSize);
}
