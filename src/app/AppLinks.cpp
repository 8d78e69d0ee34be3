/*
 * Forms every product address from the https scheme, productHost and a page path, and hands the
 * result to WebPageOpener to open.
 */
#include "app/AppLinks.h"

#include "app/WebPageOpener.h"

QUrl AppLinks::url(const QString& path) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(productHost);
    url.setPath(path);
    return url;
}

void AppLinks::open(const QString& path) {
    WebPageOpener::open(url(path));
}
