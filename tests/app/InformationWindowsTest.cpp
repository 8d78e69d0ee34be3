// The Welcome window, the About box and the database notice: their texts as
// a screen reader reads them, their sizes, the Welcome checkbox and link, the
// version line, the notice's default button, and Escape closing each.
#include "app/AboutView.h"
#include "app/AppLinks.h"
#include "app/DatabaseResetNotice.h"
#include "app/ModbusQuillonApp.h"
#include "app/UpdateCheckWindow.h"
#include "app/Welcome.h"
#include "logging/AppPaths.h"

#include "app/UrlCapture.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

#include <functional>

namespace {

// The accessible name of each text row and control of a layout, top to
// bottom (the logo is named too).
QStringList readRows(const QLayout* layout) {
    // Walks the items in layout order, recursing into nested layouts; an item that is neither a
    // widget nor a layout, such as a spacer, adds nothing, and hidden widgets are read like any
    // other.
    QStringList rows;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget* widget = layout->itemAt(i)->widget();
        if (widget == nullptr) {
            if (const QLayout* inner = layout->itemAt(i)->layout()) {
                rows += readRows(inner);
            }
            continue;
        }
        rows.append(accessibleNameOf(widget));
    }
    return rows;
}

// The same rule as expectWholeText but as a plain boolean, so it can be polled inside waitUntil
// while a relayout is still pending. Labels that do not wrap or are hidden always pass, and a
// widget with no labels passes too.
bool showsWholeText(QWidget* root) {
    const auto labels = root->findChildren<QLabel*>();
    return std::all_of(labels.begin(), labels.end(), [](QLabel* label) {
        return !label->wordWrap() || !label->isVisible() ||
               label->height() >= label->heightForWidth(label->width());
    });
}

// Every word-wrapped label of the widget shows all of its lines.
void expectWholeText(QWidget* root) {
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Only a wrapped, visible label can lose lines: it needs at least heightForWidth of its
        // own current width.
        if (label->wordWrap() && label->isVisible()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                << label->text().toStdString();
        }
    }
}

bool storedWelcomeDefault() {
    // A missing key gives an invalid QVariant, which reads as false.
    return QSettings().value(QStringLiteral("showWelcomeOnStartup")).toBool();
}

// The name is set before any QSettings() is built, so the default-constructed settings used here
// address the store the app code writes. The destructor removes the key so one test's checkbox
// state cannot leak into the next.
struct InformationWindows : ::testing::Test {
    InformationWindows() { AppPaths::setApplicationName(); }
    ~InformationWindows() override { QSettings().remove(QStringLiteral("showWelcomeOnStartup")); }
};

} // namespace

TEST_F(InformationWindows, WelcomeTextsInOrderAndExact) {
    Welcome welcome;
    welcome.show();
    const QStringList expected{
        QStringLiteral("Modbus Quillon logo"),
        QStringLiteral("Welcome"),
        QStringLiteral("Thank you for downloading Modbus Quillon for Linux."),
        QStringLiteral("Quick start"),
        QStringLiteral("Using the Settings menu, add a new Device, a new Request and a new Write "
                       "Request Panel as outlined in the steps below:"),
        QStringLiteral("1. Add a new Modbus TCP Device"),
        QStringLiteral(
            "2. Add a new Write Request supported by your Device.  e.g. Write Single Coil"),
        QStringLiteral("3. Create a new Write Request Panel and add your Write Request"),
        QStringLiteral("4. Using menu option File \u2192 Write Request, select and open your new "
                       "Write Request button panel"),
        QStringLiteral("5. Select the button in the Request panel to send the Modbus TCP Request "
                       "to your Device"),
        QStringLiteral("It's that simple!"),
        QStringLiteral("For more information, please see the User Guide."),
        QStringLiteral("Show on startup"),
    };
    // The expected list starts with the logo's name and ends with the checkbox, since readRows
    // names every widget row, not just labels.
    EXPECT_EQ(readRows(welcome.centralWidget()->layout()), expected);

    const auto labels = welcome.centralWidget()->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        // The link label alone may carry markup; every other label with text must be plain so that
        // its text is never read as markup. Labels with empty text are left out of this check.
        if (label != welcome.linkLabel() && !label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
        if (label->text() == QLatin1String("Thank you for downloading Modbus Quillon for Linux.")) {
            EXPECT_TRUE(label->font().bold());
            EXPECT_TRUE(label->alignment() & Qt::AlignHCenter);
        }
        if (label->text() == QLatin1String("It's that simple!")) {
            EXPECT_TRUE(label->font().italic());
        }
        if (label->text() == QLatin1String("Welcome")) {
            // The heading is larger than the window's base font.
            EXPECT_GT(label->font().pointSizeF(), welcome.font().pointSizeF());
        }
    }
    EXPECT_EQ(welcome.showOnStartupBox()->accessibleDescription(),
              QStringLiteral("Select to show this window at application start"));

    // The content keeps a fixed width; height is what adapts to the text.
    EXPECT_EQ(welcome.centralWidget()->width(), Welcome::contentWidth);
    expectWholeText(&welcome);
    saveScreenshot(&welcome, "welcome");
}

TEST_F(InformationWindows, WelcomeCheckboxWritesTheDefaultAtOnceAndTheWindowStays) {
    // Run once for each starting value, so the click is seen to write both true and false.
    for (const bool stored : {true, false}) {
        SCOPED_TRACE(stored);
        // Stored before the window is built, which must then show it in the checkbox.
        ModbusQuillonApp::setShowWelcomeOnStartup(stored);
        Welcome welcome;
        welcome.show();
        QCheckBox* box = welcome.showOnStartupBox();
        EXPECT_EQ(box->isChecked(), stored);

        // Each click writes the setting at once: the first inverts the stored value, the second
        // restores it, and the window stays open throughout.
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(storedWelcomeDefault(), !stored);
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(storedWelcomeDefault(), stored);
        EXPECT_TRUE(welcome.isVisible());
    }
}

TEST_F(InformationWindows, WelcomeLinkOpensTheUserGuideInTheBrowser) {
    UrlCapture urls;
    Welcome welcome;
    welcome.show();
    QApplication::setActiveWindow(&welcome);
    ASSERT_TRUE(waitUntil([&] { return welcome.isActiveWindow(); }));
    // With this off the label never opens the URL itself; activating the link only emits a signal,
    // so the single URL captured must come from the window's own handler.
    EXPECT_FALSE(welcome.linkLabel()->openExternalLinks());

    // As a keyboard user: Tab into the row and on to its link, Return follows it.
    welcome.linkLabel()->setFocus(Qt::TabFocusReason);
    // A Tab inside the focused label moves on to its link, which becomes the selected text.
    QTest::keyClick(welcome.linkLabel(), Qt::Key_Tab);
    EXPECT_EQ(welcome.linkLabel()->selectedText(), QStringLiteral("User Guide."));
    QTest::keyClick(welcome.linkLabel(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !urls.opened.isEmpty(); }));
    ASSERT_EQ(urls.opened.size(), 1);
    // The expected URL is built from the product host plus the fixed user guide path.
    EXPECT_EQ(urls.opened.front(), QUrl(QStringLiteral("https://") + AppLinks::productHost +
                                        "/zelkra/apps/modbusQuillon/userguide/index.html"));
}

// Each part the provider lacks becomes an empty string while the label keeps its frame; for
// example, a version of 1.2 with no build gives "Version: 1.2, Build: ".
TEST_F(InformationWindows, AboutVersionLineFromTheProvider) {
    // A provider that returns whatever the case sets, including nothing at all.
    struct Provider final : AppVersionProvider {
        std::optional<QString> version;
        std::optional<QString> buildNumber;
        std::optional<QString> shortVersion() const override { return version; }
        std::optional<QString> build() const override { return buildNumber; }
    };
    struct Case {
        std::optional<QString> version;
        std::optional<QString> build;
        QString line;
    };
    const Case cases[] = {
        {"1.2", "45", "Version: 1.2, Build: 45"},
        {"1.2", std::nullopt, "Version: 1.2, Build: "},
        {std::nullopt, std::nullopt, "Version: , Build: "},
    };
    for (const Case& c : cases) {
        Provider provider;
        provider.version = c.version;
        provider.buildNumber = c.build;
        AboutView about(provider);
        EXPECT_EQ(about.versionLabel()->text(), c.line);
    }
}

TEST_F(InformationWindows, AboutShowsTheCompiledVersionAndTheRights) {
    const CompiledAppVersion compiled;
    AboutView about(compiled);
    about.show();
    EXPECT_EQ(compiled.shortVersion(), QStringLiteral("1.0.0")) << "the project's version";
    // Only the prefix is pinned; the build part is left open.
    EXPECT_TRUE(about.versionLabel()->text().startsWith(QStringLiteral("Version: 1.0.0, Build: ")));
    // Rows run logo, product name, the version line, the rights notice and the closing line.
    EXPECT_EQ(readRows(about.centralWidget()->layout()),
              (QStringList{"Modbus Quillon logo", "Modbus Quillon", about.versionLabel()->text(),
                           AboutView::rightsNotice, "All rights reserved."}));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.centralWidget()->width(), AboutView::contentWidth);
    expectWholeText(&about);
    saveScreenshot(&about, "about");
}

TEST_F(InformationWindows, NoticeShowsItsTextWholeAndReturnClosesIt) {
    // WA_DeleteOnClose deletes the notice when it closes, which nulls the QPointer; that is how
    // the test sees it close.
    QPointer<DatabaseResetNotice> notice = new DatabaseResetNotice;
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->show();
    QApplication::setActiveWindow(notice);
    ASSERT_TRUE(waitUntil([&] { return notice->isActiveWindow(); }));

    EXPECT_EQ(notice->windowTitle(), QStringLiteral("Database Recreated"));
    EXPECT_FALSE(notice->isModal());
    EXPECT_EQ(notice->width(), DatabaseResetNotice::fixedWidth);
    EXPECT_EQ(readRows(notice->layout()),
              (QStringList{"Database Recreated",
                           "The application database could not be opened and had to be "
                           "recreated.\n\nPreviously saved Devices, Requests, Macros, Panels and "
                           "application settings must be recreated.",
                           "OK"}));
    // As the default button, OK is what Return activates.
    EXPECT_TRUE(notice->okButton()->isDefault());
    expectWholeText(notice);
    saveScreenshot(notice, "database-notice");

    QTest::keyClick(notice, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return notice.isNull(); }));
}

// Each case builds a fresh heap window, sends its key, and expects the window to close and delete
// itself.
TEST_F(InformationWindows, EscapeClosesEachAndTheNoticeTakesReturnToo) {
    const CompiledAppVersion version;
    const struct {
        const char* what;
        std::function<QWidget*()> make;
        Qt::Key key;
    } cases[] = {
        {"About, Escape", [&] { return new AboutView(version); }, Qt::Key_Escape},
        {"Welcome, Escape", [] { return new Welcome; }, Qt::Key_Escape},
        {"the notice, Escape", [] { return new DatabaseResetNotice; }, Qt::Key_Escape},
        {"the notice, Return", [] { return new DatabaseResetNotice; }, Qt::Key_Return},
        {"the update check, Escape",
         [] {
             // The update window is given an up-to-date result first, so Escape is tried on a
             // window that has finished its check.
             auto* window = new UpdateCheckWindow(QStringLiteral("1.0.0"));
             window->showResult({.outcome = UpdateCheckResult::Outcome::upToDate,
                                 .latestVersion = QStringLiteral("1.0.0")});
             return window;
         },
         Qt::Key_Escape},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QPointer<QWidget> window = c.make();
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
        // Wherever the focus is: a check box, a button, or nothing at all.
        QWidget* target =
            QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : window.data();
        QTest::keyClick(target, c.key);
        EXPECT_TRUE(waitUntil([&] { return window.isNull(); }));
        // After a close, data() is null and the delete does nothing; if the window stayed open, it
        // is deleted here so it cannot outlive its case.
        delete window.data();
    }
}

TEST_F(InformationWindows, HeightsFollowTheTextWhenTheFontGrows) {
    const QFont original = QApplication::font();
    Welcome welcome;
    const CompiledAppVersion version;
    AboutView about(version);
    DatabaseResetNotice notice;
    const std::vector<QWidget*> windows{&welcome, &about, &notice};
    std::vector<int> heights;
    for (QWidget* window : windows) {
        window->show();
        // Heights are taken at the original font, once each window has been shown.
        heights.push_back(window->height());
    }

    QFont larger = original;
    // Scales the application font by 1.6, so a 10 point font becomes 16 points.
    larger.setPointSizeF(original.pointSizeF() * 1.6);
    QApplication::setFont(larger);
    for (std::size_t i = 0; i < windows.size(); ++i) {
        QWidget* window = windows[i];
        SCOPED_TRACE(window->windowTitle().toStdString());
        EXPECT_TRUE(
            waitUntil([&] { return window->height() > heights[i] && showsWholeText(window); }));
        expectWholeText(window);
    }
    // Widths stay fixed under the larger font: all of the growth goes into height.
    EXPECT_EQ(welcome.centralWidget()->width(), Welcome::contentWidth);
    EXPECT_EQ(about.centralWidget()->width(), AboutView::contentWidth);
    EXPECT_EQ(notice.width(), DatabaseResetNotice::fixedWidth);
    saveScreenshot(&welcome, "welcome-large-font");
    saveScreenshot(&notice, "database-notice-large-font");
    // The original font is restored here; EXPECT failures above do not return early, so this line
    // always runs.
    QApplication::setFont(original);
}
