// Opening a web page through the desktop's xdg-open, with stand-ins for it on
// the PATH: a page that opens shows nothing more; a failing xdg-open, or none
// at all with no browser to be found, shows the address to copy.
#include "app/WebPageOpener.h"
#include "app/WebPageMessage.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>

namespace {

struct WebPageOpenerTest : ::testing::Test {
    WebPageOpenerTest()
        : path(qgetenv("PATH"))
        , browser(qgetenv("BROWSER")) {
        qputenv("PATH", folder.path().toLocal8Bit());
        qunsetenv("BROWSER");
    }
    ~WebPageOpenerTest() override {
        qputenv("PATH", path);
        if (!browser.isEmpty()) {
            qputenv("BROWSER", browser);
        }
        delete WebPageOpener::message();
    }

    // An xdg-open that notes its arguments and ends with `status`. The note
    // appears whole (written aside, then renamed), so its existence means
    // its text is there.
    void installXdgOpen(int status) const {
        const QString script = folder.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            QStringLiteral(
                "#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.part'\n/bin/mv '%1.part' '%1'\nexit %2\n")
                .arg(noted(), QString::number(status))
                .toLocal8Bit());
        file.close();
        ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString noted() const { return folder.filePath(QStringLiteral("opened")); }

    QTemporaryDir folder;
    QByteArray path;
    QByteArray browser;
};

} // namespace

TEST_F(WebPageOpenerTest, WhatTheDesktopSaysDecidesWhetherTheAddressIsShown) {
    struct Case {
        const char* name;
        std::optional<int> xdgOpenStatus; // none: no xdg-open on the PATH
        bool message;
    };
    const Case cases[] = {
        {"a browser opened the page", 0, false},
        {"xdg-open found no browser", 3, true},
        {"no xdg-open and no browser", std::nullopt, true},
    };
    const QUrl page(QStringLiteral("https://modbusquillon.org/tag/modbus-quillon/"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(folder.filePath(QStringLiteral("xdg-open")));
        QFile::remove(noted());
        if (c.xdgOpenStatus) {
            installXdgOpen(*c.xdgOpenStatus);
        }

        WebPageOpener::open(page);

        if (c.xdgOpenStatus) {
            ASSERT_TRUE(waitUntil([&] { return QFile::exists(noted()); }));
            QFile file(noted());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), page.toEncoded() + '\n') << "the address, and nothing else";
        }
        if (c.message) {
            ASSERT_TRUE(waitUntil([] { return WebPageOpener::message() != nullptr; }));
            EXPECT_EQ(WebPageOpener::message()->addressField()->text(), page.toString());
            QPointer<WebPageMessage> open = WebPageOpener::message();
            open->okButton()->click();
            EXPECT_TRUE(waitUntil([&] { return open.isNull(); }));
        } else {
            // xdg-open has ended: anything it caused is in the event queue.
            runEventsFor(std::chrono::milliseconds(300));
            EXPECT_EQ(WebPageOpener::message(), nullptr);
        }
    }
}
