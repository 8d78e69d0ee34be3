#include "app/AppLinks.h"

#include <QDesktopServices>

QUrl AppLinks::url(const QString& path) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(productHost);
    url.setPath(path);
    return url;
}

void AppLinks::open(const QString& path) {
    QDesktopServices::openUrl(url(path));
}
