/*
 * Explains why a file operation failed, as text for the user; an empty string means no cause was
 * found. folderProblem finds the nearest part of the path that exists and checks that it is a
 * folder this process may write and enter. cannotCreateFolder adds that reason to its message.
 * descriptorProblem checks whether the process has run out of file descriptors.
 */
#include "logging/FileProblem.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

QString FileProblem::systemText(int errnum) {
    return qt_error_string(errnum);
}

QString FileProblem::folderProblem(const QString& folder) {
    // A missing folder is made inside the nearest part of its path that exists.
    QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    // Stopping at "/" ends the loop even when nothing on the path exists; for "/home/u/new/logs"
    // where only "/home/u" exists, "/home/u" is checked.
    while (!QFileInfo::exists(path) && path != QLatin1String("/"))
        path = QFileInfo(path).path();
    if (!QFileInfo(path).isDir())
        return QStringLiteral("%1 is not a folder").arg(path);
    // access() answers for this process's user, as the kernel will.
    if (::access(QFile::encodeName(path).constData(), W_OK | X_OK) == 0)
        return {};
    // errno is read straight after access() fails, before any other call can change it.
    if (errno == EROFS)
        return QStringLiteral("the folder %1 is on a read-only file system").arg(path);
    return QStringLiteral("the folder %1 may not be written").arg(path);
}

QString FileProblem::cannotCreateFolder(const QString& folder) {
    const QString problem = folderProblem(folder);
    QString text = QStringLiteral("Cannot create the folder ") + folder;
    if (!problem.isEmpty())
        text += QStringLiteral(": ") + problem;
    return text;
}

QString FileProblem::descriptorProblem() {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    const int errnum = errno;
    // Only running out of descriptors is reported; any other failure to open /dev/null says
    // nothing about descriptors, so it gives an empty text.
    return errnum == EMFILE || errnum == ENFILE ? systemText(errnum) : QString();
}
