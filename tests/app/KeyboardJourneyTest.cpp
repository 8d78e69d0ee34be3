// One journey through the application without the mouse: keys only, each
// typed into whatever has the keyboard, as a user who does not use a mouse
// (or a screen reader's user) works. The one thing done otherwise is the
// window manager's part: a window that opens gets the keyboard.
#include "app/AboutView.h"
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "app/ModbusQuillonApp.h"
#include "editors/AddMemberSheet.h"
#include "editors/Device.h"
#include "editors/Devices.h"
#include "editors/DragHandle.h"
#include "editors/EntityPicker.h"
#include "editors/Macro.h"
#include "editors/MacroRequestManager.h"
#include "editors/MacroStepRow.h"
#include "editors/PanelItemManager.h"
#include "editors/PanelItemRow.h"
#include "editors/RecordManagerWindow.h"
#include "editors/Request.h"
#include "editors/WriteRequestPanel.h"
#include "engine/EventLoopTask.h"
#include "fields/TCPPort.h"
#include "logging/AppPaths.h"
#include "model/DBStoredOrder.h"
#include "windows/ReadRequestResultsWindow.h"

#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

using namespace DBSchemaV1;

namespace {

// The window manager's part: the window that opened gets the keyboard.
void windowManagerActivates(QWidget* window) {
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    if (!window->isActiveWindow()) {
        QApplication::setActiveWindow(window);
    }
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
}

// Types each character of `text` into whatever has the keyboard.
void typeText(const QString& text) {
    for (const QChar c : text) {
        QTest::keyClicks(keyTarget(), QString(c));
    }
}

// Tabs on, as a user does, until `reached` holds; false after 80 presses.
bool tabUntil(const std::function<bool()>& reached) {
    for (int press = 0; press < 80 && !reached(); ++press) {
        typeKey(Qt::Key_Tab);
    }
    return reached();
}

bool focusIsIn(const QWidget* widget) {
    QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && (focus == widget || widget->isAncestorOf(focus));
}

// The members' names in `sequence` order with their numbers ("Pump on 0").
template <class T, class Name> QStringList byNumber(const QList<T*>& members, Name name) {
    QStringList out;
    for (const T* member : DBStoredOrder::bySequence(members)) {
        out << name(member) + QLatin1Char(' ') + QString::number(member->sequence());
    }
    return out;
}

struct KeyboardJourneyTest : ::testing::Test {
    KeyboardJourneyTest() {
        AppPaths::setApplicationName();
        ModbusQuillonApp::setShowWelcomeOnStartup(false);
        auto& context = harness.context();
        auto* read =
            context.create<DBModelFunction>(true, false, QStringLiteral("Read Holding Registers"),
                                            3, QStringLiteral("Read"), QString(), QString());
        write =
            context.create<DBModelFunction>(true, false, QStringLiteral("Write Single Register"), 6,
                                            QStringLiteral("Write"), QString(), QString());
        plc = harness.store.device(server.port());
        plc->setName(QStringLiteral("PLC"));
        level = harness.store.request(plc, read, [](DBModelRequest& r) {
            r.setName(QStringLiteral("Level"));
            r.setModBusRegisterQuantity(2);
        });
        for (const QString& name : {QStringLiteral("Pump on"), QStringLiteral("Pump off")}) {
            harness.store.request(plc, write, [&name](DBModelRequest& r) { r.setName(name); });
        }
        // Every read answers two registers, 0x0102 and 0x0304.
        server.setDefaultScript(FakeModbusServer::Script().receiveRequest().reply(
            {0x03, 0x04, 0x01, 0x02, 0x03, 0x04}));
    }
    ~KeyboardJourneyTest() override {
        for (QMainWindow* window : shell.registry().windows()) {
            window->close();
        }
        waitUntil([] { return EventLoopTask::running() == 0; });
    }

    // Opens a window through the application menu's Settings submenu.
    QMainWindow* throughSettings(Qt::Key item, const QString& identifier) {
        EXPECT_TRUE(typeKey(Qt::Key_M, Qt::AltModifier));
        EXPECT_TRUE(typeKey(Qt::Key_S));
        EXPECT_TRUE(typeKey(item));
        QMainWindow* window = nullptr;
        EXPECT_TRUE(waitUntil([&] { return (window = shell.registry().window(identifier)); }));
        windowManagerActivates(window);
        return window;
    }

    // Adds a record with the manager's add button (the first stop) and
    // selects it in the list by typing the start of its name.
    void addAndSelect(RecordManagerWindow* manager, const QString& name) {
        EXPECT_TRUE(tabUntil([&] { return focusIsIn(manager->addButton()); }));
        typeKey(Qt::Key_Space);
        EXPECT_TRUE(tabUntil([&] { return focusIsIn(manager->list()); }));
        typeText(name.left(3));
        EXPECT_TRUE(waitUntil([&] { return manager->form() != nullptr; }));
    }

    // Adds every row an add sheet offers, Space on each, then closes it with `close`.
    void addEverything(QWidget* addButton, MemberListView* list, Qt::Key close) {
        EXPECT_TRUE(tabUntil([&] { return focusIsIn(addButton); }));
        typeKey(Qt::Key_Space);
        AddMemberSheet* sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = list->sheet()); }));
        windowManagerActivates(sheet);
        for (int added = 0; added < 3; ++added) {
            // The focus goes from row to row; each row's add control takes Space.
            ASSERT_TRUE(tabUntil([&] {
                QWidget* focus = QApplication::focusWidget();
                return focus != nullptr && focus != sheet->doneButton() &&
                       sheet->isAncestorOf(focus);
            }));
            typeKey(Qt::Key_Space);
            ASSERT_TRUE(waitUntil([&] { return int(sheet->rows().size()) == 2 - added; }));
        }
        EXPECT_TRUE(sheet->isShowingPlaceholder());
        typeKey(close);
        ASSERT_TRUE(waitUntil([&] { return list->sheet() == nullptr; }));
        windowManagerActivates(list->window());
    }

    // Tabs to the handle of the third row and moves it up twice, to the top.
    static void moveToTop(MemberRow* third) {
        ASSERT_TRUE(tabUntil([&] { return focusIsIn(third->dragHandle()); }));
        typeKey(Qt::Key_Up, Qt::AltModifier);
        typeKey(Qt::Key_Up, Qt::AltModifier);
    }

    FakeModbusServer server;
    EngineHarness harness;
    DBModelFunction* write = nullptr;
    DBModelDevice* plc = nullptr;
    DBModelRequest* level = nullptr;
    AppShell shell{harness.context(), harness.engine()};
};

} // namespace

TEST_F(KeyboardJourneyTest, FromTheMenusToQuitWithKeysOnly) {
    shell.launch();
    windowManagerActivates(shell.registry().window(AppWindows::readRequestsWindow));

    // 1. The Devices manager through Alt+M; a Device; its port with Up and Down.
    auto* devices = qobject_cast<Devices*>(throughSettings(Qt::Key_D, AppWindows::devices));
    ASSERT_NE(devices, nullptr);
    addAndSelect(devices, QStringLiteral("New Device"));
    DBModelDevice* added = devices->selectedDevice();
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->name(), QStringLiteral("New Device"));
    auto* deviceForm = qobject_cast<Device*>(devices->form());
    ASSERT_TRUE(tabUntil([&] { return focusIsIn(deviceForm->portField()); }));
    typeKey(Qt::Key_Up);
    typeKey(Qt::Key_Up);
    typeKey(Qt::Key_Down);
    EXPECT_EQ(added->modBusTCPPort(), 503);
    EXPECT_EQ(deviceForm->portField()->field()->text(), QStringLiteral("503"));
    saveScreenshot(devices, QStringLiteral("journey-1-device"));

    // 2. A Request: on the PLC, writing a register.
    auto* requests =
        qobject_cast<RecordManagerWindow*>(throughSettings(Qt::Key_R, AppWindows::requests));
    ASSERT_NE(requests, nullptr);
    addAndSelect(requests, QStringLiteral("New Request"));
    auto* requestForm = qobject_cast<Request*>(requests->form());
    ASSERT_NE(requestForm, nullptr);
    DBModelRequest* request = requestForm->request();
    ASSERT_TRUE(tabUntil([&] { return focusIsIn(requestForm->devicePicker()); }));
    typeText(QStringLiteral("P"));
    ASSERT_TRUE(tabUntil([&] { return focusIsIn(requestForm->functionPicker()); }));
    typeText(QStringLiteral("W"));
    EXPECT_EQ(request->device(), plc);
    EXPECT_EQ(request->function(), write);
    saveScreenshot(requests, QStringLiteral("journey-2-request"));

    //    A Macro of its three steps; the third moved to the top with Alt+Up.
    auto* macros =
        qobject_cast<RecordManagerWindow*>(throughSettings(Qt::Key_M, AppWindows::macros));
    ASSERT_NE(macros, nullptr);
    addAndSelect(macros, QStringLiteral("New Macro"));
    auto* macroForm = qobject_cast<Macro*>(macros->form());
    ASSERT_NE(macroForm, nullptr);
    MacroRequestManager* steps = macroForm->requestManager();
    addEverything(steps->addRequestButton(), steps, Qt::Key_Return);
    const auto stepName = [](const DBModelMacroRequest* s) {
        return s->request()->name();
    };
    ASSERT_EQ(byNumber(macroForm->macro().macrosRequests(), stepName),
              (QStringList{"New Request 0", "Pump off 1", "Pump on 2"}));
    moveToTop(steps->rowOf(steps->sortedRequests().at(2)));
    EXPECT_EQ(byNumber(macroForm->macro().macrosRequests(), stepName),
              (QStringList{"Pump on 0", "New Request 1", "Pump off 2"}));
    runEventsFor(std::chrono::milliseconds(100)); // the rows laid out anew
    saveScreenshot(macros, QStringLiteral("journey-2-macro"));

    // 3. The same for a panel's items.
    auto* panels = qobject_cast<RecordManagerWindow*>(
        throughSettings(Qt::Key_W, AppWindows::writeRequestPanelsManager));
    ASSERT_NE(panels, nullptr);
    addAndSelect(panels, QStringLiteral("New Panel"));
    auto* panelForm = qobject_cast<WriteRequestPanel*>(panels->form());
    ASSERT_NE(panelForm, nullptr);
    PanelItemManager* items = panelForm->itemManager();
    addEverything(items->addRequestButton(), items, Qt::Key_Escape);
    const auto itemName = [](const DBModelPanelItem* i) {
        return i->request()->name();
    };
    ASSERT_EQ(byNumber(panelForm->panel().items(), itemName),
              (QStringList{"New Request 0", "Pump off 1", "Pump on 2"}));
    moveToTop(items->rowOf(items->sortedItems().at(2)));
    EXPECT_EQ(byNumber(panelForm->panel().items(), itemName),
              (QStringList{"Pump on 0", "New Request 1", "Pump off 2"}));
    runEventsFor(std::chrono::milliseconds(100)); // the rows laid out anew
    saveScreenshot(panels, QStringLiteral("journey-3-panel"));

    // 4. A results window from the chooser with Return.
    typeKey(Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    QMainWindow* chooser = shell.registry().window(AppWindows::readRequestsWindow);
    windowManagerActivates(chooser);
    auto* list = chooser->findChild<QListView*>();
    ASSERT_TRUE(tabUntil([&] { return focusIsIn(list); }));
    typeKey(Qt::Key_Return);
    QMainWindow* results = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto windows = shell.registry().windows();
        for (QMainWindow* window : windows) {
            if (qobject_cast<ReadRequestResultsWindow*>(window) != nullptr) {
                results = window;
            }
        }
        return results != nullptr;
    }));
    windowManagerActivates(results);
    EXPECT_TRUE(waitUntil([&] { return server.connectionCount() > 0; }));
    saveScreenshot(results, QStringLiteral("journey-4-results"));

    // 5. About, closed with Escape.
    typeKey(Qt::Key_M, Qt::AltModifier);
    typeKey(Qt::Key_A);
    QMainWindow* about = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (about = shell.registry().window(AppWindows::about)); }));
    windowManagerActivates(about);
    saveScreenshot(about, QStringLiteral("journey-5-about"));
    typeKey(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return shell.registry().window(AppWindows::about) == nullptr; }));

    // 6. Quit with Ctrl+Q, from the window the keyboard is back in.
    windowManagerActivates(shell.registry().windows().last());
    typeKey(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return shell.registry().windows().isEmpty(); }));
    // Everything stays as the keys left it.
    EXPECT_EQ(added->modBusTCPPort(), 503);
}
