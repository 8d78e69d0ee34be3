// Opens web pages in the user's default browser, which the desktop's
// xdg-open chooses. When no browser can be opened (xdg-open is missing and
// Qt finds no browser, or xdg-open fails), the user gets a WebPageMessage
// that holds the address, so it can be copied into a browser. The outcome is
// never awaited: the message follows when xdg-open ends.
#pragma once

#include <QUrl>

#include <functional>

class WebPageMessage;

class WebPageOpener {
public:
    static void open(const QUrl& page);

    // What opens pages in place of the browser (tests); true when the page
    // opened. An empty function goes back to the browser.
    using Browser = std::function<bool(const QUrl& page)>;
    static void setBrowser(Browser browser);

    // The message while it is open.
    static WebPageMessage* message();

private:
    static void showMessage(const QUrl& page);
};
