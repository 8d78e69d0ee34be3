// Tab through every window as a keyboard user does: every stop the focus
// lands on has a name a screen reader can read, and every manager window
// goes the same way, from its buttons to its list to its form.
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/DatabaseResetNotice.h"
#include "app/UpdateCheckWindow.h"
#include "editors/AddMemberSheet.h"
#include "editors/Macro.h"
#include "editors/MacroRequestManager.h"
#include "editors/ManagerWindow.h"
#include "editors/PanelItemManager.h"
#include "editors/RecordManagerWindow.h"
#include "editors/RecordSidebar.h"
#include "editors/WriteRequestPanel.h"
#include "engine/EventLoopTask.h"
#include "model/DBQueryModel.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/ReadRequestWindowID.h"

#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"
#include "windows/PanelTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QMainWindow>
#include <QToolButton>

namespace {

// An ASSERT failure here returns only from this helper, not from the calling test.
void activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
}

// Whether a screen reader has a name for the widget: its own, or the label
// that names it (a picker's form row, a field's buddy).
bool isNamed(QWidget* widget) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
    // Without an accessible interface, a screen reader has nothing to read, so the widget counts
    // as unnamed.
    if (face == nullptr) {
        return false;
    }
    // A name may come from the widget itself, or from another widget linked to it as its label.
    return !face->text(QAccessible::Name).trimmed().isEmpty() ||
           !face->relations(QAccessible::Label).isEmpty();
}

QString describe(QWidget* widget) {
    // Used in failure messages: class name, object name and accessible name.
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') +
           widget->objectName() + QLatin1String(" \"") + accessibleNameOf(widget) + u'"';
}

// The stops Tab goes through in `window`, from `first` on until it comes
// round again. A stop that keeps the focus for a Tab of its own (the cells
// of a grid) is counted once.
QList<QWidget*> tabStops(QWidget* window, QWidget* first) {
    // Presses Tab up to 400 times from `first`. A press that leaves focus where it was is skipped,
    // and the walk ends when focus reaches any earlier stop. For example, with stops A, B, C and
    // then A again, the result is [A, B, C].
    first->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(waitUntil([&] { return first->hasFocus(); })) << describe(first).toStdString();
    QList<QWidget*> stops{first};
    for (int press = 0; press < 400; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        // Focus that leaves the window or vanishes fails the test and ends the walk.
        if (now == nullptr || now->window() != window) {
            ADD_FAILURE() << "Tab left the window";
            break;
        }
        if (now == stops.last()) {
            continue;
        }
        if (stops.contains(now)) {
            break;
        }
        stops.append(now);
    }
    return stops;
}

void expectAllNamed(QWidget* window, QWidget* first) {
    const QList<QWidget*> stops = tabStops(window, first);
    // A window must offer at least one stop.
    EXPECT_GT(stops.size(), 0);
    for (QWidget* stop : stops) {
        EXPECT_TRUE(isNamed(stop)) << "an unnamed stop in " << window->windowTitle().toStdString()
                                   << ": " << describe(stop).toStdString();
    }
}

// The first widget of the window that Tab stops at.
QWidget* firstStop(QWidget* window) {
    // Follows the focus chain to the first visible, enabled widget that accepts Tab focus; if
    // there is none, the walk comes back round to the window itself and returns it.
    QWidget* widget = window->nextInFocusChain();
    while (widget != window && !((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() &&
                                 widget->isEnabled())) {
        widget = widget->nextInFocusChain();
    }
    return widget;
}

struct KeyboardFocusTest : ::testing::Test {
    KeyboardFocusTest() {
        // A Device on the fake server's port, then a read Request on it.
        auto* plc = panels.device(server.port(), QStringLiteral("PLC"));
        read = panels.readRequest(plc, QStringLiteral("Level"));
        // The panel store makes the Functions 3 and 6; one of every other kind.
        for (std::uint8_t code : {1, 2, 4, 5, 15, 16, 43}) {
            // One Request for each listed function code, with both coil and register quantities
            // set to 10, so that every kind of Request has a form to check.
            harness.store.request(plc, harness.store.function(code), [code](auto& r) {
                r.setName(QStringLiteral("Function %1").arg(code));
                r.setModBusCoilQuantity(10);
                r.setModBusRegisterQuantity(10);
            });
        }
        auto* start = panels.writeRequest(plc, QStringLiteral("Start"));
        auto* stop = panels.writeRequest(plc, QStringLiteral("Stop"));
        panels.writeRequest(plc, QStringLiteral("Spare"));
        // Two of the three write Requests make up the macro; the panel then holds the first write
        // Request and the macro.
        macro = panels.macro(QStringLiteral("Sequence"), {start, stop});
        panel = panels.panel(QStringLiteral("Pumps"));
        panels.item(panel, start, 0);
        panels.item(panel, macro, 1);
    }
    ~KeyboardFocusTest() override {
        // Every window the shell opened is closed, and the destructor then waits until no event
        // loop task is running before the members are torn down.
        for (QMainWindow* window : shell.registry().windows()) {
            window->close();
        }
        waitUntil([] { return EventLoopTask::running() == 0; });
    }

    // A manager window with its first record selected, its form showing.
    ManagerWindow* manager(const QString& identifier, int row = 0) {
        auto* window = qobject_cast<ManagerWindow*>(shell.registry().openWindow(identifier));
        EXPECT_NE(window, nullptr);
        window->select(window->sidebar()->records()->entityAt(row));
        activate(window);
        return window;
    }

    FakeModbusServer server;
    EngineHarness harness;
    PanelStore panels{harness.store};
    DBSchemaV1::DBModelRequest* read = nullptr;
    DBSchemaV1::DBModelMacro* macro = nullptr;
    DBSchemaV1::DBModelPanel* panel = nullptr;
    // Declared last, so the shell is built on a ready harness and destroyed before it.
    AppShell shell{harness.context(), harness.engine()};
};

} // namespace

TEST_F(KeyboardFocusTest, EveryTabStopOfEveryWindowHasAName) {
    for (const QString& identifier :
         {AppWindows::readRequestsWindow, AppWindows::writeRequestsWindow, AppWindows::appSettings,
          AppWindows::about, AppWindows::welcome}) {
        SCOPED_TRACE(identifier.toStdString());
        QMainWindow* window = shell.registry().openWindow(identifier);
        activate(window);
        expectAllNamed(window, firstStop(window));
    }
    // Group windows are opened by key: the read results window by the request's id as JSON, and
    // the panel window by its UUID without braces.
    for (QMainWindow* window :
         {shell.registry().openGroupWindow(AppWindows::readRequestResults,
                                           ReadRequestWindowID{read->requestID()}.toJson()),
          shell.registry().openGroupWindow(AppWindows::writeRequestPanel,
                                           panel->panelID().toString(QUuid::WithoutBraces))}) {
        SCOPED_TRACE(window->windowTitle().toStdString());
        activate(window);
        expectAllNamed(window, firstStop(window));
    }

    DatabaseResetNotice notice;
    activate(&notice);
    expectAllNamed(&notice, firstStop(&notice));
    UpdateCheckWindow update(QStringLiteral("1.0.0"));
    activate(&update);
    expectAllNamed(&update, firstStop(&update));
}

TEST_F(KeyboardFocusTest, EveryFormOfEveryManagerHasNamedStopsOnly) {
    for (const QString& identifier : {AppWindows::devices, AppWindows::functions,
                                      AppWindows::macros, AppWindows::writeRequestPanelsManager}) {
        SCOPED_TRACE(identifier.toStdString());
        ManagerWindow* window = manager(identifier);
        expectAllNamed(window, firstStop(window));
    }
    // A form for each kind of Request: every parameter view and matrix.
    const int requests = int(shell.registry()
                                 .openWindow(AppWindows::requests)
                                 ->findChild<RecordSidebar*>()
                                 ->records()
                                 ->rowCount());
    for (int row = 0; row < requests; ++row) {
        ManagerWindow* window = manager(AppWindows::requests, row);
        SCOPED_TRACE(window->list()->currentIndex().data().toString().toStdString());
        expectAllNamed(window, firstStop(window));
    }
}

TEST_F(KeyboardFocusTest, EverySheetHasNamedStopsOnly) {
    ManagerWindow* macros = manager(AppWindows::macros);
    auto* steps = macros->form()->findChild<MacroRequestManager*>();
    ASSERT_NE(steps, nullptr);
    // The Macros form opens its add-Request sheet, which is checked as a window of its own.
    steps->showAddRequest();
    AddMemberSheet* sheet = steps->sheet();
    ASSERT_NE(sheet, nullptr);
    activate(sheet);
    expectAllNamed(sheet, firstStop(sheet));
    sheet->close();

    ManagerWindow* panels = manager(AppWindows::writeRequestPanelsManager);
    auto* items = panels->form()->findChild<PanelItemManager*>();
    ASSERT_NE(items, nullptr);
    // Both of the panel's add sheets are checked in turn, each closed and gone before the next one
    // opens.
    for (const bool macros : {false, true}) {
        macros ? items->showAddMacro() : items->showAddRequest();
        AddMemberSheet* added = items->sheet();
        ASSERT_NE(added, nullptr);
        activate(added);
        expectAllNamed(added, firstStop(added));
        added->close();
        ASSERT_TRUE(waitUntil([&] { return items->sheet() == nullptr; }));
    }
}

TEST_F(KeyboardFocusTest, EveryManagerTabsFromItsButtonsToItsListToItsForm) {
    for (const QString& identifier :
         {AppWindows::devices, AppWindows::functions, AppWindows::requests, AppWindows::macros,
          AppWindows::writeRequestPanelsManager}) {
        SCOPED_TRACE(identifier.toStdString());
        ManagerWindow* window = manager(identifier);
        ASSERT_NE(window->form(), nullptr);
        QList<QWidget*> expectedStart;
        // Record managers put an add button ahead of the list, and a delete button too when it is
        // enabled.
        if (auto* records = qobject_cast<RecordManagerWindow*>(window)) {
            expectedStart << records->addButton();
            // Disabled for a Device that a Request uses.
            if (records->deleteButton()->isEnabled()) {
                expectedStart << records->deleteButton();
            }
        }
        expectedStart << window->list();
        // The walk starts from the first expected stop, so the prefix can be compared in order.
        const QList<QWidget*> stops = tabStops(window, expectedStart.first());
        // The Functions' form has nothing to edit, so no stop of its own.
        ASSERT_GE(stops.size(), expectedStart.size());
        // The first stops must be exactly the buttons and then the list, in that order.
        EXPECT_EQ(stops.first(expectedStart.size()), expectedStart);
        // Any stop after the list must belong to the form.
        for (QWidget* stop : stops.mid(expectedStart.size())) {
            EXPECT_TRUE(window->form()->isAncestorOf(stop))
                << "after the list only the form: " << describe(stop).toStdString();
        }
        // Every stop of the form is on the way.
        for (QWidget* child : window->form()->findChildren<QWidget*>()) {
            // Each form child that takes Tab focus, is visible and enabled, and has no focus proxy
            // must appear on the walk; a widget with a proxy is skipped, since its focus is taken
            // by the proxy.
            if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(window) &&
                child->isEnabled() && child->focusProxy() == nullptr) {
                EXPECT_TRUE(stops.contains(child)) << describe(child).toStdString();
            }
        }
    }
}
