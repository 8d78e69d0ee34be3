// The update checker against a local HTTP feed, and the update controller
// with its window: every outcome, and every way a check can fail.
#include "app/UpdateChecker.h"
#include "app/UpdateCheckWindow.h"
#include "app/UpdaterController.h"
#include "logging/AppPaths.h"

#include "app/UrlCapture.h"
#include "support/FakeModbusServer.h"
#include "support/LocalHttpServer.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

#include <optional>

namespace {

using Outcome = UpdateCheckResult::Outcome;

// Runs one check to its end.
std::optional<UpdateCheckResult> runCheck(UpdateChecker& checker, const QString& feed) {
    // Stays empty until `finished` fires. The lambda captures these locals by reference, so it
    // must be disconnected before they go out of scope.
    std::optional<UpdateCheckResult> result;
    // Counts every `finished` emission, so a second report for the same check is caught and not
    // merely overwritten.
    int reports = 0;
    const auto connection =
        QObject::connect(&checker, &UpdateChecker::finished, [&](const UpdateCheckResult& r) {
            result = r;
            ++reports;
        });
    // The check is asynchronous: its result arrives only through the `finished` signal, which is
    // why the event loop is run below.
    checker.check(feed);
    // If no report comes before waitUntil gives up, this expectation fails and the empty optional
    // is returned, which failedWith reports as "no report".
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }));
    // Exactly one report per check.
    runEventsFor(std::chrono::milliseconds(50));
    // The 50 ms of events run just before gives a duplicate `finished` emission time to arrive and
    // raise this count above 1.
    EXPECT_EQ(reports, 1);
    // The same checker runs several checks in a row. Without this, a later check would also write
    // into this call's dead locals.
    QObject::disconnect(connection);
    return result;
}

// The check failed, for a reason that starts with `reason`.
::testing::AssertionResult failedWith(const std::optional<UpdateCheckResult>& result,
                                      const QString& reason) {
    // An empty optional means the check never reported within the wait.
    if (!result) {
        return ::testing::AssertionFailure() << "no report";
    }
    // Only the start of the reason is matched. This way, text the checker appends, such as the
    // network error after "could not be reached: ", need not be pinned by the cases.
    if (result->outcome != Outcome::failed || !result->reason.startsWith(reason)) {
        // Prints the outcome's integer value and the whole reason, so a mismatch shows what
        // actually came back.
        return ::testing::AssertionFailure()
               << "outcome " << static_cast<int>(result->outcome) << ", reason \""
               << result->reason.toStdString() << '"';
    }
    return ::testing::AssertionSuccess();
}

QByteArray document(const char* version, const char* page = nullptr) {
    QByteArray json = QByteArray("{\"version\":\"") + version + "\"";
    if (page != nullptr) {
        json += QByteArray(",\"page\":\"") + page + "\"";
    }
    return json + "}";
}

} // namespace

// The running version is 1.0.0. "1.0" counts as equal to it, so missing trailing parts compare as
// zero. latestVersion is the feed's text as written, not a normalised form.
TEST(UpdateChecker, TheFeedsVersionAgainstTheRunningOne) {
    struct Case {
        const char* name;
        QByteArray body;
        Outcome outcome;
        QString latest;
    };
    const Case cases[] = {
        {"newer", document("1.2", "https://modbusquillon.org/download/"), Outcome::updateAvailable,
         "1.2"},
        {"newer patch", document("1.0.1", "http://example.org/p"), Outcome::updateAvailable,
         "1.0.1"},
        {"same", document("1.0.0"), Outcome::upToDate, "1.0.0"},
        {"same without trailing zero", document("1.0"), Outcome::upToDate, "1.0"},
        {"older", document("0.9.5", "https://modbusquillon.org/old/"), Outcome::upToDate, "0.9.5"},
    };
    // One server and one checker serve every case in turn, so the checker must accept a new check
    // once the previous one has reported.
    LocalHttpServer server;
    UpdateChecker checker(QStringLiteral("1.0.0"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the whole response. Fields not named in the designated initializer
        // keep their defaults.
        server.setResponse({.body = c.body});
        const auto result = runCheck(checker, server.url().toString());
        ASSERT_TRUE(result);
        EXPECT_EQ(result->outcome, c.outcome) << result->reason.toStdString();
        EXPECT_EQ(result->latestVersion, c.latest);
        if (c.outcome == Outcome::updateAvailable) {
            // Only an available update needs a page, and it must be http or https.
            EXPECT_TRUE(result->page.scheme().startsWith(QLatin1String("http")));
        }
    }
    // One request per case, five here, so no check was retried or skipped.
    EXPECT_EQ(server.requests(), static_cast<int>(std::size(cases)));
    // Checks the request line and the user agent, which carries the version the checker was
    // constructed with.
    EXPECT_TRUE(server.lastRequest().startsWith("GET /version.json HTTP/1.1\r\n"));
    EXPECT_TRUE(server.lastRequest().contains("User-Agent: ModbusQuillon/1.0.0\r\n"));
}

// Any fault must come back as failed; none may pass as upToDate. A page is required only when the
// version is newer: "same" in the test above has none and succeeds. The last case shows that
// padding after a complete document still counts against the size limit.
TEST(UpdateChecker, EveryFaultIsAFailureNeverUpToDate) {
    struct Case {
        const char* name;
        LocalHttpServer::Response response;
        QString reason; // the start of the reason
    };
    // 200 KiB of spaces, well over the 64 KB limit named in the reason. It is sent both with and
    // without a Content-Length header.
    const QByteArray huge(200 * 1024, ' ');
    const Case cases[] = {
        {"server error",
         {.status = 500, .body = document("1.0.0")},
         "The update server answered with HTTP status 500."},
        {"not found", {.status = 404}, "The update server answered with HTTP status 404."},
        {"not JSON", {.body = "<html>1.2</html>"}, "The update information could not be read"},
        {"an array", {.body = "[\"1.2\"]"}, "The update information could not be read"},
        {"a number for the version",
         {.body = "{\"version\":1.2}"},
         "The update information could not be read"},
        {"no version",
         {.body = "{\"page\":\"https://a.b/\"}"},
         "The update information could not be read"},
        {"a version with words",
         {.body = document("1.2 beta", "https://a.b/")},
         "The update information could not be read"},
        {"newer without page",
         {.body = document("2.0")},
         "The update information could not be read"},
        {"newer with a file page",
         {.body = document("2.0", "file:///etc/passwd")},
         "The update information could not be read"},
        {"newer with a script page",
         {.body = document("2.0", "javascript:alert(1)")},
         "The update information could not be read"},
        {"announced too long", {.body = huge}, "The update information is larger than 64 KB."},
        {"too long without length",
         {.body = huge, .announceLength = false},
         "The update information is larger than 64 KB."},
        {"too long behind a short document",
         {.body = document("1.0.0") + huge, .announceLength = false},
         "The update information is larger than 64 KB."},
    };
    LocalHttpServer server;
    UpdateChecker checker(QStringLiteral("1.0.0"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse(c.response);
        // Each case runs on the same checker and server, so a failed check must leave the checker
        // ready for the next one.
        EXPECT_TRUE(failedWith(runCheck(checker, server.url().toString()), c.reason));
    }
}

// These fail before any feed is read. Where the address itself is unusable, the reason quotes it
// exactly as the user wrote it.
TEST(UpdateChecker, AddressesThatCannotBeAskedFail) {
    struct Case {
        const char* name;
        QString feed; // as the user wrote it
        QString reason;
    };
    const Case cases[] = {
        {"no address", QString(), "No update address is set."},
        {"refused", QStringLiteral("http://127.0.0.1:%1/v.json").arg(unusedLoopbackPort()),
         "The update server could not be reached: "},
        {"a file", "file:///etc/hostname",
         "The update address \"file:///etc/hostname\" is not an http or https address."},
        {"no host", "https:///v.json",
         "The update address \"https:///v.json\" is not an http or https address."},
        {"not a URL", "not a url at all",
         "The update address \"not a url at all\" is not an http or https address."},
    };
    // No server is needed. The "refused" case uses a loopback port with nothing listening on it.
    UpdateChecker checker(QStringLiteral("1.0.0"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(failedWith(runCheck(checker, c.feed), c.reason));
    }
}

TEST(UpdateChecker, AServerThatDoesNotFinishInTimeIsCutOff) {
    struct Case {
        const char* name;
        LocalHttpServer::Response response;
    };
    const Case cases[] = {
        {"silent", {.silent = true}},
        {"trickling", {.body = document("1.0.0"), .trickle = std::chrono::milliseconds(100)}},
    };
    LocalHttpServer server;
    UpdateChecker checker(QStringLiteral("1.0.0"));
    // The 1000 ms limit appears in the reason in whole seconds, as "1 seconds". The trickling
    // server keeps sending data, so the cutoff covers the transfer as a whole, not only silence.
    checker.setTransferTimeout(std::chrono::milliseconds(1000));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse(c.response);
        EXPECT_TRUE(failedWith(runCheck(checker, server.url().toString()),
                               "The update server did not answer within 1 seconds."));
    }
}

// A cancelled check must stop and emit no `finished` at all, not even a failure.
TEST(UpdateChecker, ACancelledCheckReportsNothing) {
    LocalHttpServer server;
    server.setResponse({.silent = true});
    UpdateChecker checker(QStringLiteral("1.0.0"));
    int reports = 0;
    QObject::connect(&checker, &UpdateChecker::finished, [&] { ++reports; });
    checker.check(server.url());
    // Waits until the request has reached the server, so cancel interrupts a transfer in flight
    // rather than one not yet sent.
    ASSERT_TRUE(waitUntil([&] { return server.requests() == 1; }));
    checker.cancel();
    EXPECT_FALSE(checker.isChecking());
    // 200 ms of events gives any late report time to show up in the count.
    runEventsFor(std::chrono::milliseconds(200));
    EXPECT_EQ(reports, 0);
}

namespace {

struct ControllerFixture : ::testing::Test {
    // Members are constructed before this body runs, so the feed setting is written after the
    // controller exists. The checks below therefore rely on the address being read when a check
    // starts.
    ControllerFixture() {
        AppPaths::setApplicationName();
        QSettings().setValue(UpdaterController::feedKey, server.url().toString());
    }
    // Removes the key so other tests see the default feed address.
    ~ControllerFixture() override { QSettings().remove(UpdaterController::feedKey); }

    // Checks, waits for the outcome and returns the window.
    UpdateCheckWindow* check() {
        // The window exists as soon as the check starts, before any outcome.
        controller.checkForUpdates();
        UpdateCheckWindow* window = controller.window();
        EXPECT_NE(window, nullptr);
        // Waits for the checker to stop, then runs 20 ms of events so the window can show the
        // outcome.
        EXPECT_TRUE(waitUntil([&] { return !controller.checker().isChecking(); }));
        runEventsFor(std::chrono::milliseconds(20));
        return window;
    }

    // Declared before the controller, so it is built first and destroyed last.
    LocalHttpServer server;
    UpdaterController controller;
};

} // namespace

TEST_F(ControllerFixture, EachOutcomeInTheWindowOfItsOwn) {
    struct Case {
        const char* screenshot;
        LocalHttpServer::Response response;
        QString headline;
        QString detail;
        bool pageButton;
    };
    const Case cases[] = {
        {"update-available",
         {.body = document("1.2", "https://modbusquillon.org/download/")},
         "A new version of Modbus Quillon is available.",
         "Version 1.2 is available. You have version 1.0.0.",
         true},
        {"update-up-to-date",
         {.body = document("1.0.0")},
         "Modbus Quillon is up to date.",
         "You have version 1.0.0. The newest version available is 1.0.0.",
         false},
        {"update-failed",
         {.status = 500},
         "The update check failed.",
         "The update server answered with HTTP status 500.",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screenshot);
        server.setResponse(c.response);
        UpdateCheckWindow* window = check();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->headline(), c.headline);
        EXPECT_EQ(window->detail(), c.detail);
        EXPECT_EQ(window->pageButton()->isVisible(), c.pageButton);
        EXPECT_EQ(window->closeButton()->text(), QStringLiteral("OK"));
        // The window keeps a fixed width whatever the outcome's text, so long text must wrap
        // rather than widen it.
        EXPECT_EQ(window->width(), UpdateCheckWindow::fixedWidth);
        // Every wrapped line shows whole, once the window has laid itself out
        // (a loaded machine may take a while).
        const auto clipped = [window] {
            QStringList texts;
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (label->isVisible() && label->wordWrap() &&
                    label->height() < label->heightForWidth(label->width())) {
                    texts.append(label->text());
                }
            }
            return texts;
        };
        EXPECT_TRUE(waitUntil([&] { return clipped().isEmpty(); }))
            << clipped().join(u'|').toStdString();
        saveScreenshot(window, QString::fromLatin1(c.screenshot));
    }
    // Three checks, each one making one request to the server.
    EXPECT_EQ(controller.checksStarted(), 3);
    EXPECT_EQ(server.requests(), 3);
}

TEST_F(ControllerFixture, ThePageOpensInTheBrowserAndFeedTextStaysPlain) {
    // Markup in the version makes the feed unreadable, so the outcome is a failure, not an update.
    server.setResponse({.body = document("<b>2</b>", "https://modbusquillon.org/<i>x</i>")});
    UpdateCheckWindow* window = check();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->headline(), QStringLiteral("The update check failed."))
        << "a version with markup is no version";

    // Percent-encoded characters in the page must appear in the label exactly as the feed gave
    // them.
    server.setResponse({.body = document("2.0", "https://modbusquillon.org/get?a=%3Cb%3E&b=2")});
    window = check();
    ASSERT_NE(window, nullptr);
    // Every label with text uses plain text, so feed text can never be rendered as markup.
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    EXPECT_EQ(window->pageLabel()->text(),
              QStringLiteral("https://modbusquillon.org/get?a=%3Cb%3E&b=2"));
    // Captures the page instead of starting a browser, until it goes out of scope.
    UrlCapture urls;
    QPointer<UpdateCheckWindow> open = window;
    window->pageButton()->click();
    ASSERT_TRUE(waitUntil([&] { return urls.opened.size() == 1; }));
    EXPECT_EQ(urls.opened.front().host(), QStringLiteral("modbusquillon.org"));
    EXPECT_EQ(urls.opened.front().path(), QStringLiteral("/get"));
    // Opening the page also closes the window. QPointer turns null once the window is deleted.
    EXPECT_TRUE(waitUntil([&] { return open.isNull(); })) << "the window closes";
}

TEST_F(ControllerFixture, WhileACheckRunsAskingAgainOnlyBringsItsWindowForward) {
    // A silent server keeps the check running, so the window stays in its checking state.
    server.setResponse({.silent = true});
    controller.checkForUpdates();
    UpdateCheckWindow* window = controller.window();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->headline(), QStringLiteral("Checking for updates\u2026"));
    EXPECT_EQ(window->closeButton()->text(), QStringLiteral("Cancel"));
    saveScreenshot(window, "update-checking");
    // Waits for the request, so the second call comes while the transfer is under way.
    ASSERT_TRUE(waitUntil([&] { return server.requests() == 1; }));

    // Asking again starts no new check and returns the same window.
    controller.checkForUpdates();
    EXPECT_EQ(controller.window(), window);
    EXPECT_EQ(controller.checksStarted(), 1);

    // Closing the window abandons the check.
    QPointer<UpdateCheckWindow> open = window;
    // While checking, the close button reads "Cancel". Clicking it deletes the window and stops
    // the checker.
    window->closeButton()->click();
    ASSERT_TRUE(waitUntil([&] { return open.isNull(); }));
    EXPECT_FALSE(controller.checker().isChecking());
}

TEST(UpdaterControllerFeed, TheUserDefaultNamesTheFeedElseTheProductsSite) {
    AppPaths::setApplicationName();
    QSettings settings;
    settings.remove(UpdaterController::feedKey);
    // With no key stored, the built-in default address is used.
    EXPECT_EQ(UpdaterController::feedAddress(),
              QStringLiteral("https://modbusquillon.org/zelkra/apps/modbusquillon/version.json"));
    // Surrounding spaces are trimmed from the stored value.
    settings.setValue(UpdaterController::feedKey, QStringLiteral(" http://127.0.0.1:8/v.json "));
    EXPECT_EQ(UpdaterController::feedAddress(), QStringLiteral("http://127.0.0.1:8/v.json"));
    settings.setValue(UpdaterController::feedKey, QStringLiteral("not a url at all"));
    EXPECT_EQ(UpdaterController::feedAddress(), QStringLiteral("not a url at all"))
        << "the checker quotes what the user wrote";
    // An empty string is not the same as a missing key: it yields an empty address, not the
    // default.
    settings.setValue(UpdaterController::feedKey, QString());
    EXPECT_TRUE(UpdaterController::feedAddress().isEmpty()) << "an emptied address checks nothing";
    settings.remove(UpdaterController::feedKey);
}
