// The product's web site: its one host and the pages the application links
// to. Every address is formed here, from "https", the host and a page's path.
#pragma once

#include <QString>
#include <QUrl>

class AppLinks {
public:
    static inline const QString productHost = QStringLiteral("modbusquillon.org");

    // The Help menu's pages.
    static inline const QString userGuidePath =
        QStringLiteral("/zelkra/apps/modbusquillon/userguide");
    static inline const QString newsPath = QStringLiteral("/tag/modbus-quillon/");
    static inline const QString supportPath = QStringLiteral("/support/modbus-quillon/");
    // The Welcome window's link to the user guide.
    static inline const QString welcomeUserGuidePath =
        QStringLiteral("/zelkra/apps/modbusQuillon/userguide/index.html");
    // The document that names the newest version (the update checker's
    // default feed).
    static inline const QString updateFeedPath =
        QStringLiteral("/zelkra/apps/modbusquillon/version.json");

    // https://<productHost><path>
    static QUrl url(const QString& path);
    // Opens a page in the user's default browser (WebPageOpener).
    static void open(const QString& path);
};
