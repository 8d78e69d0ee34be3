// Captures the addresses the application hands to the browser, so tests see
// them and no browser starts. Holds the http and https schemes while it lives.
//
//     UrlCapture urls;
//     ... trigger "User Guide" ...
//     EXPECT_EQ(urls.opened, QList<QUrl>{QUrl("https://...")});
#pragma once

#include <QDesktopServices>
#include <QList>
#include <QObject>
#include <QUrl>

class UrlCapture : public QObject {
    Q_OBJECT

public:
    UrlCapture() {
        for (const char* scheme : {"http", "https"}) {
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
        }
    }
    ~UrlCapture() override {
        for (const char* scheme : {"http", "https"}) {
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }
};
