// Every window fits the screen whatever the texts it shows: long device
// values, long paths, long names, every Request form; and wherever a window
// is smaller than its content, a scroll bar reaches what does not show. Run
// on the screen the platform gives (ctest runs it on an 800 x 600 and a
// 1280 x 800 X screen too); the screenshots carry the screen's size.
#include "app/AppShell.h"
#include "app/AppWindows.h"
#include "editors/Macro.h"
#include "editors/ManagerWindow.h"
#include "editors/Request.h"
#include "editors/WriteRequestPanel.h"
#include "fields/GrowingTextEdit.h"
#include "model/DBSchemaV1.h"
#include "settings/AppSettings.h"
#include "widgets/DisplayText.h"
#include "widgets/FittedContentArea.h"
#include "widgets/WrappingLabel.h"
#include "widgets/WrappingText.h"
#include "windows/ReadRequestResultsWindow.h"
#include "windows/ReadRequestWindowID.h"

#include "support/DeviceIdentificationFakeServer.h"
#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/ScreenFit.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <string>
#include <vector>

using namespace DBSchemaV1;
using Server = DeviceIdentificationFakeServer;

namespace {

// "800x600": the screen, for the screenshots' names.
QString screenName() {
    const QSize size = QGuiApplication::primaryScreen()->geometry().size();
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

void saveShot(QWidget* window, const QString& name) {
    EXPECT_FALSE(saveScreenshot(window, QStringLiteral("screen-fit-%1-%2").arg(screenName(), name))
                     .isEmpty());
}

// Lets layouts settle after a change of content or size.
void settle() {
    runEventsFor(std::chrono::milliseconds(50));
}

// The values an identification read returns: a 150-character URL, a text
// that begins with a right-to-left override, and one with control
// characters and a NUL.
const std::string longURL =
    "https://downloads.example.com/firmware/pump-controller/release-candidates/"
    "2024-11-05/build-0000000000000000000000000000000000000000000000000000000.bin";
const std::string overridden = "\u202e"
                               "RTL-override text";
const std::string controls = std::string("A\0B\tC\x1b", 6) + "D";

// The height a results window opens at, whatever its content.
constexpr int openingHeight = 250;

// No blank room under a results window's content: its lowest part ends at
// its margin, and the window at its least height ends where the content ends,
// or at the screen's edge.
void expectNoRoomBelowTheContent(QMainWindow* window) {
    auto* content = window->findChild<QWidget*>(QStringLiteral("content"));
    ASSERT_NE(content, nullptr);
    int lowest = 0;
    for (const QWidget* part : content->findChildren<QWidget*>()) {
        if (part->isVisibleTo(window)) {
            lowest = std::max(lowest, rectIn(part, content).bottom() + 1);
        }
    }
    EXPECT_EQ(content->height() - lowest, content->layout()->contentsMargins().bottom());
    const int contentEnd = content->mapTo(window, QPoint(0, content->height())).y();
    const int frame = window->frameGeometry().height() - window->height();
    EXPECT_EQ(window->minimumHeight(), std::min(contentEnd, availableScreen().height() - frame))
        << "blank room below the content";
    // Never resized by the user, the window is as high as that least height,
    // or as it opened: it followed its content down as well as up.
    EXPECT_EQ(window->height(), std::max(window->minimumHeight(), openingHeight))
        << "blank room below the content";
}

// The keys scroll a results window where the mouse does: while the screen
// cuts its content, its area is a Tab stop and Page Down takes it to the end;
// else Tab passes the area by.
void expectTheKeysScrollToTheEnd(QMainWindow* window) {
    auto* area = window->findChild<FittedContentArea*>();
    ASSERT_NE(area, nullptr);
    const QScrollBar* down = area->verticalScrollBar();
    const bool cut = down->isVisible() && down->maximum() > 0;
    EXPECT_EQ((area->focusPolicy() & Qt::TabFocus) != 0, cut);
    for (int press = 0; press < 100 && down->value() < down->maximum(); ++press) {
        QTest::keyClick(area, Qt::Key_PageDown);
    }
    EXPECT_EQ(down->value(), down->maximum());
}

class ScreenFitTest : public ::testing::Test {
protected:
    ScreenFitTest() { harness.store.settings(); }

    void launch() {
        shell = std::make_unique<AppShell>(harness.context(), harness.engine());
        shell->launch();
    }

    // Launches, and opens the results window of `request`.
    ReadRequestResultsWindow* openResults(const DBModelRequest* request) {
        launch();
        return qobject_cast<ReadRequestResultsWindow*>(shell->registry().openGroupWindow(
            AppWindows::readRequestResults, ReadRequestWindowID{request->requestID()}.toJson()));
    }

    EngineHarness harness{{.timeoutSeconds = 3.0}};
    std::unique_ptr<AppShell> shell;
};

TEST_F(ScreenFitTest, IdentificationResultsWithALongURLAndDirectionControls) {
    ASSERT_EQ(longURL.size(), 150u);
    Server server;
    server.script(0x01, 0x00,
                  Server::Page{0x81, false, 0x00, {{0x00, "Acme"}, {0x01, "PX-1"}, {0x02, "1.2"}}});
    server.script(
        0x02, 0x00,
        Server::Page{0x82, false, 0x00, {{0x03, longURL}, {0x04, overridden}, {0x05, controls}}});
    auto* device = harness.store.device(server.port());
    auto* request =
        harness.store.request(device, harness.store.function(43), [](DBModelRequest& r) {
            r.setName(QStringLiteral("Pump identity"));
        });
    auto* window = openResults(request);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !window->isExecuting(); }));
    settle();
    expectFitsTheScreen(window);
    expectNoRoomBelowTheContent(window);
    saveShot(window, QStringLiteral("identification"));
    auto* refresh = window->findChild<QPushButton*>(QStringLiteral("refreshButton"));
    ASSERT_NE(refresh, nullptr);
    EXPECT_TRUE(refresh->isVisible());

    // Each value whole, in its stored order, NUL and controls as symbols.
    QStringList values;
    for (const WrappingText* text : window->findChildren<WrappingText*>()) {
        values.append(text->text());
    }
    const QString url = QString::fromStdString(longURL);
    EXPECT_TRUE(values.contains(url));
    EXPECT_TRUE(values.contains(DisplayText::of(QString::fromStdString(overridden))));
    EXPECT_TRUE(values.contains(QStringLiteral("\u2068A<NUL>B<HT>C<ESC>D\u2069")));
    for (const QString& value : values) {
        EXPECT_FALSE(value.contains(QChar(0x202E))) << value.toStdString();
        EXPECT_FALSE(value.contains(QChar(0))) << value.toStdString();
    }
    // The URL wrapped: it takes more than one line.
    for (const WrappingText* text : window->findChildren<WrappingText*>()) {
        if (text->text() == url) {
            EXPECT_GT(text->height(), 2 * text->fontMetrics().lineSpacing());
            EXPECT_EQ(text->accessibleName(), QStringLiteral("Vendor URL"));
        }
    }
}

// Texts of a given length, words of a sentence or one unbroken run.
QString sentence(int length) {
    const QString words =
        QStringLiteral("Circulation pump of the north boiler house, second floor ");
    QString text;
    while (text.size() < length) {
        text += words;
    }
    return text.left(length);
}

// The peer a results window reads from.
enum class Peer {
    // Seven identification objects of 240 bytes, one per response with More
    // Follows: the basic category's three, then the regular category's four.
    sevenLongObjects,
    // A register read of 16 values.
    registers,
    // A register read of 16 values, then a failure: the values stay and the
    // failure line comes under them.
    registersThenFailure,
};

struct ResultsCase {
    const char* name;
    Peer peer;
    int requestNameLength;
    int deviceNameLength;
};

void PrintTo(const ResultsCase& c, std::ostream* out) {
    *out << c.name;
}

class ResultsWindowsFit : public ScreenFitTest,
                          public ::testing::WithParamInterface<ResultsCase> {};

// Whatever a results window shows, it fits the screen: its least and its
// first height too, its result area scrolls when it must, and its texts are
// as high as the width they are shown at needs, with no room left beneath.
TEST_P(ResultsWindowsFit, AtOpeningAndAfterTheRead) {
    const ResultsCase& c = GetParam();
    Server identification;
    FakeModbusServer registers;
    const FakeModbusServer::Bytes values = [] {
        FakeModbusServer::Bytes pdu{0x03, 32};
        for (int i = 0; i < 16; ++i) {
            pdu.push_back(0x00);
            pdu.push_back(static_cast<std::uint8_t>(i));
        }
        return pdu;
    }();
    registers.addConnectionScript(FakeModbusServer::Script().receiveRequest().reply(values));
    registers.setDefaultScript(FakeModbusServer::Script().receiveRequest().reply({0x83, 0x02}));
    std::vector<std::string> objects;
    // Capitals, the widest letters: the most lines a value of that length takes.
    for (int id = 0; id < 7; ++id) {
        const QString value = QStringLiteral("Object %1: ").arg(id) + sentence(240).toUpper();
        objects.push_back(value.left(240).toStdString());
    }
    const auto page = [&](std::uint8_t category, std::uint8_t id, bool last) {
        return Server::Page{static_cast<std::uint8_t>(0x80 | category),
                            !last,
                            static_cast<std::uint8_t>(last ? 0 : id + 1),
                            {{id, objects[id]}}};
    };
    identification.script(0x01, 0x00, page(0x01, 0x00, false));
    identification.script(0x01, 0x01, page(0x01, 0x01, false));
    identification.script(0x01, 0x02, page(0x01, 0x02, true));
    identification.script(0x02, 0x00, page(0x02, 0x03, false));
    identification.script(0x02, 0x04, page(0x02, 0x04, false));
    identification.script(0x02, 0x05, page(0x02, 0x05, false));
    identification.script(0x02, 0x06, page(0x02, 0x06, true));

    const bool identifies = c.peer == Peer::sevenLongObjects;
    auto* device = harness.store.device(identifies ? identification.port() : registers.port());
    device->setName(c.deviceNameLength > 0 ? sentence(c.deviceNameLength)
                                           : QStringLiteral("Boiler house PLC"));
    auto* request = harness.store.request(
        device, harness.store.function(identifies ? 43 : 3), [&](DBModelRequest& r) {
            r.setName(c.requestNameLength > 0 ? sentence(c.requestNameLength)
                                              : QStringLiteral("Pump identity"));
            r.setModBusRegisterQuantity(16);
        });
    auto* window = openResults(request);
    ASSERT_NE(window, nullptr);
    const QRect screen = availableScreen();
    EXPECT_LE(window->frameGeometry().height(), screen.height()) << "at opening";
    EXPECT_LE(window->minimumHeight(), screen.height()) << "at opening";
    ASSERT_TRUE(waitUntil([&] { return !window->isExecuting(); }));
    if (c.peer == Peer::registersThenFailure) {
        window->startExecution();
        ASSERT_TRUE(waitUntil([&] { return !window->isExecuting(); }));
        ASSERT_EQ(window->errorMessage(), QStringLiteral("Modbus exception: 0x02"));
    }
    settle();
    EXPECT_LE(window->minimumHeight(), screen.height());
    EXPECT_LE(window->minimumSizeHint().height(), screen.height());
    expectFitsTheScreen(window);
    saveShot(window, QStringLiteral("results-%1").arg(c.name));

    if (identifies) {
        QStringList shown;
        for (const WrappingText* text : window->findChildren<WrappingText*>()) {
            shown.append(text->text());
        }
        for (const std::string& value : objects) {
            EXPECT_EQ(shown.count(DisplayText::of(QString::fromStdString(value))), 1);
        }
        for (const char* label : {"Vendor Name", "Model Name", "User Application Name"}) {
            EXPECT_NE(findByAccessibleName<WrappingText>(window, QString::fromLatin1(label)),
                      nullptr)
                << label;
        }
    }
    // Each text as high as its lines at the width it is shown at.
    for (const WrappingText* text : window->findChildren<WrappingText*>()) {
        if (text->isVisibleTo(window)) {
            EXPECT_EQ(text->height(), text->heightForWidth(text->width()))
                << text->text().left(30).toStdString();
        }
    }
    for (const WrappingLabel* label : window->findChildren<WrappingLabel*>()) {
        EXPECT_EQ(label->height(), label->heightForWidth(label->width()))
            << label->text().left(30).toStdString();
    }
    expectNoRoomBelowTheContent(window);
    expectTheKeysScrollToTheEnd(window);
}

// A results window the user made larger keeps its size when its content
// changes; one at its least size follows its content.
TEST_F(ScreenFitTest, AResultsWindowTheUserEnlargedKeepsItsSize) {
    FakeModbusServer server;
    server.setDefaultScript(FakeModbusServer::Script().receiveRequest().reply({0x83, 0x02}));
    auto* request = harness.store.request(
        harness.store.device(server.port()), harness.store.function(3),
        [](DBModelRequest& r) { r.setName(QStringLiteral("Boiler temperatures")); });
    auto* window = openResults(request);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !window->isExecuting(); }));
    settle();
    ASSERT_EQ(window->height(), openingHeight);

    // A long name takes lines the window has no room for: it grows with
    // them, then shrinks back to the size it opened at when the name does.
    request->setName(sentence(300));
    ASSERT_TRUE(waitUntil([&] { return window->height() > openingHeight; }));
    const int grown = window->height();
    EXPECT_EQ(grown, window->minimumHeight());
    request->setName(QStringLiteral("Boiler temperatures"));
    EXPECT_TRUE(waitUntil([&] { return window->height() == openingHeight; }));

    const QSize enlarged(window->width() + 40, grown + 60);
    window->resize(enlarged);
    ASSERT_TRUE(waitUntil([&] { return window->size() == enlarged; }));
    request->setName(sentence(300));
    settle();
    request->setName(QStringLiteral("Boiler temperatures"));
    settle();
    EXPECT_EQ(window->size(), enlarged);
}

INSTANTIATE_TEST_SUITE_P(
    LongContent, ResultsWindowsFit,
    ::testing::Values(ResultsCase{"seven-long-objects", Peer::sevenLongObjects, 0, 0},
                      ResultsCase{"name-200", Peer::registers, 200, 0},
                      ResultsCase{"names-500", Peer::registers, 500, 500},
                      ResultsCase{"names-500-failure", Peer::registersThenFailure, 500, 500},
                      ResultsCase{"identification-names-500", Peer::sevenLongObjects, 500, 500}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

TEST_F(ScreenFitTest, SupportPathsOfALongHomeKeepTheSettingsWindowsWidth) {
    const QString home = QStringLiteral("/home/") + QString(244, u'h') + QStringLiteral("/user");
    ASSERT_EQ(home.size(), 255);
    DBModelApp* row = harness.store.settings();
    row->setLogURL(home + QStringLiteral("/.local/state/ModbusQuillon/logs/modbusQuillon.log"));
    row->setSqlDBPath(home + QStringLiteral("/.local/share/ModbusQuillon"));
    row->setSqlLiteCmd(QStringLiteral("sqlite3 \"") + home +
                       QStringLiteral("/.local/share/ModbusQuillon/ModbusQuillon.store\""));
    launch();
    auto* window =
        qobject_cast<AppSettings*>(shell->registry().openWindow(AppWindows::appSettings));
    ASSERT_NE(window, nullptr);
    settle();
    const int width = window->width();
    expectFitsTheScreen(window);

    window->setSelectedOption(AppSettings::support);
    settle();
    EXPECT_EQ(window->width(), width);
    expectFitsTheScreen(window);
    saveShot(window, QStringLiteral("settings-support"));
    // The paths whole, for the eye, a screen reader and the copy buttons.
    QStringList shown;
    for (const WrappingText* text : window->findChildren<WrappingText*>()) {
        shown.append(text->text());
    }
    EXPECT_TRUE(shown.contains(row->logURL()));
    EXPECT_TRUE(shown.contains(row->sqlDBPath()));
    EXPECT_TRUE(shown.contains(row->sqlLiteCmd()));
    auto* copy = findByAccessibleName<QAbstractButton>(window, QStringLiteral("Copy log URL"));
    ASSERT_NE(copy, nullptr);
    copy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), row->logURL());

    window->setSelectedOption(AppSettings::general);
    settle();
    EXPECT_EQ(window->width(), width);
    expectFitsTheScreen(window);
    saveShot(window, QStringLiteral("settings-general"));
}

// A panel whose name and button label have no blank to break at.
TEST_F(ScreenFitTest, APanelWithUnbrokenNameAndLabel) {
    const QString unbroken(120, u'W');
    auto* request = harness.store.request(harness.store.device(502), harness.store.function(6),
                                          [&](DBModelRequest& r) { r.setShortName(unbroken); });
    auto* panel = harness.context().create<DBModelPanel>(unbroken, true);
    harness.context().create<DBModelPanelItem>(panel, request, nullptr, 0);
    launch();
    QMainWindow* window = shell->registry().openGroupWindow(
        AppWindows::writeRequestPanel, panel->panelID().toString(QUuid::WithoutBraces));
    ASSERT_NE(window, nullptr);
    settle();
    expectFitsTheScreen(window);
    saveShot(window, QStringLiteral("panel-unbroken"));
    const auto texts = window->findChildren<WrappingLabel*>();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts.first()->text(), unbroken);
    EXPECT_GT(texts.first()->height(), 2 * texts.first()->fontMetrics().height());
    auto* button = findByAccessibleName<QAbstractButton>(window, unbroken);
    ASSERT_NE(button, nullptr);
    EXPECT_LE(button->width(), window->width());
    EXPECT_GT(button->height(), button->heightForWidth(QWIDGETSIZE_MAX)) << "the label wraps";
}

struct FormCase {
    const char* name;
    int code; // 0: no Function
    int quantity;
};

class RequestFormsFit : public ScreenFitTest, public ::testing::WithParamInterface<FormCase> {};

// Every function code's form at the manager's default size, then with the
// window at its smallest.
TEST_P(RequestFormsFit, AtTheDefaultSizeAndDownToTheSmallest) {
    const FormCase& c = GetParam();
    auto* device = harness.store.device(502);
    device->setName(QStringLiteral("Boiler house PLC, north wing"));
    auto* request = harness.store.request(device, nullptr, [&](DBModelRequest& r) {
        r.setName(QStringLiteral("Boiler temperatures"));
        r.setModBusCoilQuantity(c.quantity);
        r.setModBusRegisterQuantity(c.quantity);
    });
    if (c.code != 0) {
        request->setFunction(harness.store.function(static_cast<std::uint8_t>(c.code)));
    }
    launch();
    auto* window = qobject_cast<ManagerWindow*>(shell->registry().openWindow(AppWindows::requests));
    ASSERT_NE(window, nullptr);
    window->select(request);
    settle();
    EXPECT_EQ(window->size(), QSize(780, 460));
    expectFitsTheScreen(window);
    saveShot(window, QStringLiteral("requests-%1").arg(c.name));
    // At the default size the form needs no sideways scrolling.
    auto* detail = window->form()->parentWidget();
    while (detail != nullptr && qobject_cast<QScrollArea*>(detail) == nullptr) {
        detail = detail->parentWidget();
    }
    ASSERT_NE(detail, nullptr);
    EXPECT_FALSE(static_cast<QScrollArea*>(detail)->horizontalScrollBar()->isVisible())
        << "the form is wider than the manager's default size";

    window->resize(window->minimumSizeHint());
    settle();
    expectFitsTheScreen(window);
    saveShot(window, QStringLiteral("requests-%1-smallest").arg(c.name));
}

INSTANTIATE_TEST_SUITE_P(FunctionCodes, RequestFormsFit,
                         ::testing::Values(FormCase{"none", 0, 1}, FormCase{"code1", 1, 2000},
                                           FormCase{"code2", 2, 20}, FormCase{"code3", 3, 125},
                                           FormCase{"code4", 4, 12}, FormCase{"code5", 5, 1},
                                           FormCase{"code6", 6, 1}, FormCase{"code15", 15, 1968},
                                           FormCase{"code16", 16, 123},
                                           FormCase{"code16few", 16, 12},
                                           FormCase{"code43", 43, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long name typed into the Macro and the panel editor wraps over more
// lines; a pasted line break becomes a blank.
TEST_F(ScreenFitTest, LongNamesGrowTheNameFieldDownwards) {
    auto* macro = harness.context().create<DBModelMacro>(QStringLiteral("Short"),
                                                         QStringLiteral("S"), QString(), true);
    auto* panel = harness.context().create<DBModelPanel>(QStringLiteral("Short"), true);
    launch();
    const QString longName =
        QStringLiteral("Start the circulation pumps of the north and the south boiler houses one "
                       "after the other, then open the mixing valves and report back");
    for (const QString& identifier : {AppWindows::macros, AppWindows::writeRequestPanelsManager}) {
        SCOPED_TRACE(identifier.toStdString());
        auto* window = qobject_cast<ManagerWindow*>(shell->registry().openWindow(identifier));
        ASSERT_NE(window, nullptr);
        window->select(identifier == AppWindows::macros ? static_cast<DBEntity*>(macro)
                                                        : static_cast<DBEntity*>(panel));
        settle();
        GrowingTextEdit* name = nullptr;
        if (auto* macroForm = qobject_cast<Macro*>(window->form())) {
            name = macroForm->nameField();
        } else if (auto* panelForm = qobject_cast<WriteRequestPanel*>(window->form())) {
            name = panelForm->nameField();
        }
        ASSERT_NE(name, nullptr);
        const int oneLine = name->height();
        const int width = window->width();

        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, longName);
        settle();
        EXPECT_GT(name->height(), oneLine) << "the name field grows as its text wraps";
        EXPECT_EQ(window->width(), width);
        saveShot(window, QStringLiteral("long-name-%1").arg(identifier));

        auto* pasted = new QMimeData;
        pasted->setText(QStringLiteral("Line one\nLine two\r\nthree"));
        QGuiApplication::clipboard()->setMimeData(pasted);
        name->selectAll();
        name->paste();
        QTest::keyClick(name, Qt::Key_Return);
        const QString stored = identifier == AppWindows::macros ? macro->name() : panel->name();
        EXPECT_EQ(stored, QStringLiteral("Line one Line two three"));
        settle();
        expectFitsTheScreen(window);
        saveShot(window, QStringLiteral("name-%1").arg(identifier));
        window->close();
    }
}

} // namespace
