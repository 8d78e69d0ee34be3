// Captures the addresses the application hands to the browser, so tests see
// them and no browser starts. Holds the browser while it lives.
//
//     UrlCapture urls;
//     ... trigger "User Guide" ...
//     EXPECT_EQ(urls.opened, QList<QUrl>{QUrl("https://...")});
#pragma once

#include "app/WebPageOpener.h"

#include <QList>
#include <QUrl>

class UrlCapture {
public:
    // `opens`: whether the captured pages count as opened; when not, the
    // application shows its message instead.
    explicit UrlCapture(bool opens = true) {
        WebPageOpener::setBrowser([this, opens](const QUrl& page) {
            opened.append(page);
            return opens;
        });
    }
    ~UrlCapture() { WebPageOpener::setBrowser({}); }
    UrlCapture(const UrlCapture&) = delete;
    UrlCapture& operator=(const UrlCapture&) = delete;

    QList<QUrl> opened;
};
