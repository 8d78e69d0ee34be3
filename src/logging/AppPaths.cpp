/*
 * Computes the application's folders under the XDG base directory layout and sets its Qt names.
 * xdgBase reads a base folder from its environment variable or falls back below the home folder.
 * The data and state folders add the application name to that base, and the logs folder builds on
 * the state folder. Nothing here creates a folder.
 */
#include "logging/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace {

// An XDG base folder from its variable; a relative or empty value is
// ignored, as the XDG base directory rules require.
QString xdgBase(const char* variable, const QString& fallbackBelowHome) {
    const QString value = qEnvironmentVariable(variable);
    // cleanPath drops trailing and doubled slashes, so "/tmp/data/" becomes "/tmp/data" and the
    // appended name gets exactly one separator.
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(QDir::homePath() + QLatin1Char('/') + fallbackBelowHome);
}

} // namespace

void AppPaths::setApplicationName() {
    QCoreApplication::setOrganizationName(QString::fromLatin1(applicationName));
    QCoreApplication::setOrganizationDomain(QString());
    QCoreApplication::setApplicationName(QString::fromLatin1(applicationName));
}

QString AppPaths::applicationSupportFolder() {
    return xdgBase("XDG_DATA_HOME", QStringLiteral(".local/share")) + QLatin1Char('/') +
           QString::fromLatin1(applicationName);
}

QString AppPaths::libraryFolder() {
    return xdgBase("XDG_STATE_HOME", QStringLiteral(".local/state")) + QLatin1Char('/') +
           QString::fromLatin1(applicationName);
}

QString AppPaths::logsFolder() {
    return libraryFolder() + QStringLiteral("/logs");
}
