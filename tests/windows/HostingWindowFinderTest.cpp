/*
 * Checks HostingWindowFinder, which watches the top-level window holding a piece of content. It
 * reports windowKnown once per window that hosts the content, whether that window is shown after
 * the finder exists or was on screen already. It reports windowWillClose once for an accepted
 * close, while the window is still known. Hides, minimising, flag changes and refused closes
 * report nothing, and moving the content to another window moves the watch there. Hosted builds
 * content with a finder and records the reports in Reports.
 */
#include "windows/HostingWindowFinder.h"
#include "windows/WindowLevel.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QMainWindow>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

// A window whose close can be refused, as a window with unsaved input might.
class RefusingWindow : public QMainWindow {
public:
    // When set, closeEvent ignores the close so the window stays open.
    bool refuse = false;

protected:
    void closeEvent(QCloseEvent* event) override {
        if (refuse) {
            event->ignore();
        } else {
            QMainWindow::closeEvent(event);
        }
    }
};

struct Reports {
    QList<QWidget*> known;
    int closes = 0;
    // Whether knownWindow was still non-null when windowWillClose fired.
    bool windowAliveAtClose = false;
};

// Content in a window, with a finder whose reports are recorded.
struct Hosted {
    explicit Hosted(QMainWindow* window)
        : content(new QWidget) {
        if (window != nullptr) {
            window->setCentralWidget(content);
        }
        // The finder is a child of the content and goes with it.
        finder = new HostingWindowFinder(content);
        QObject::connect(finder, &HostingWindowFinder::windowKnown,
                         [this](QWidget* window) { reports.known.append(window); });
        QObject::connect(finder, &HostingWindowFinder::windowWillClose, [this] {
            ++reports.closes;
            reports.windowAliveAtClose = finder->knownWindow() != nullptr;
        });
    }

    QWidget* content;
    HostingWindowFinder* finder;
    Reports reports;
};

} // namespace

TEST(HostingWindowFinder, ReportsTheWindowOnceAtItsFirstShowOnly) {
    RefusingWindow window;
    Hosted hosted(&window);
    runEventsFor(50ms);
    EXPECT_TRUE(hosted.reports.known.isEmpty()) << "nothing before the window is shown";

    window.show();
    // The report comes during show itself, with no event processing in between.
    ASSERT_EQ(hosted.reports.known, QList<QWidget*>{&window});
    EXPECT_EQ(hosted.finder->knownWindow(), &window);

    // Hiding, showing, minimising and the hide and show of a change of window
    // flags are not new windows and not closes.
    window.hide();
    window.show();
    window.showMinimized();
    runEventsFor(50ms);
    window.showNormal();
    // A change of floating level hides and shows the window, which must count neither as a new
    // window nor as a close.
    WindowLevel::apply(&window, true);
    WindowLevel::apply(&window, false);
    runEventsFor(50ms);
    EXPECT_EQ(hosted.reports.known.size(), 1);
    EXPECT_EQ(hosted.reports.closes, 0);
    EXPECT_TRUE(window.isVisible());
}

TEST(HostingWindowFinder, ReportsAnAcceptedCloseOnceAndARefusedOneNever) {
    RefusingWindow window;
    Hosted hosted(&window);
    window.show();

    window.refuse = true;
    // A refused close returns false and must report nothing, even after a later hide.
    EXPECT_FALSE(window.close());
    runEventsFor(20ms);
    window.hide(); // a later hide is not that refused close
    window.show();
    EXPECT_EQ(hosted.reports.closes, 0);

    window.refuse = false;
    EXPECT_TRUE(window.close());
    // The accepted close is reported at once, while the finder still knows the window.
    EXPECT_EQ(hosted.reports.closes, 1);
    EXPECT_TRUE(hosted.reports.windowAliveAtClose);
    runEventsFor(20ms);
    EXPECT_EQ(hosted.reports.closes, 1);
}

TEST(HostingWindowFinder, ReportsTheCloseOfAWindowThatDeletesItself) {
    QPointer<QMainWindow> window = new QMainWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    Hosted hosted(window);
    window->show();

    window->close();
    EXPECT_EQ(hosted.reports.closes, 1);
    // The close is reported before the deferred delete; the delete then adds no second report.
    EXPECT_TRUE(waitUntil([&] { return window.isNull(); }));
    EXPECT_EQ(hosted.reports.closes, 1);
}

TEST(HostingWindowFinder, FollowsContentPlacedInAWindowLater) {
    Hosted hosted(nullptr);
    QMainWindow window;
    window.setCentralWidget(hosted.content);
    window.show();
    EXPECT_EQ(hosted.reports.known, QList<QWidget*>{&window});
    window.close();
    EXPECT_EQ(hosted.reports.closes, 1);
}

TEST(HostingWindowFinder, MovesItsObservationToTheNextWindow) {
    QMainWindow first;
    QMainWindow second;
    Hosted hosted(&first);
    first.show();
    second.show();

    second.setCentralWidget(hosted.content);
    EXPECT_EQ(hosted.reports.known, (QList<QWidget*>{&first, &second}));

    first.close();
    // Once the content has moved, the first window's close is not reported.
    EXPECT_EQ(hosted.reports.closes, 0) << "the first window is no longer observed";
    second.close();
    EXPECT_EQ(hosted.reports.closes, 1);
}

TEST(HostingWindowFinder, AWindowAlreadyOnScreenIsReportedFromTheEventLoop) {
    QMainWindow window;
    auto* content = new QWidget;
    window.setCentralWidget(content);
    window.show();

    auto* finder = new HostingWindowFinder(content);
    QList<QWidget*> known;
    QObject::connect(finder, &HostingWindowFinder::windowKnown,
                     [&known](QWidget* w) { known.append(w); });
    // The slot is connected only after the finder is built, so a report made in the constructor
    // would be lost; it has to come from the event loop, and exactly once.
    EXPECT_TRUE(waitUntil([&] { return !known.isEmpty(); }));
    runEventsFor(20ms);
    EXPECT_EQ(known, QList<QWidget*>{&window});
}
