// The Write Requests chooser over a live store: the device summary of each
// panel, only enabled panels by name, the placeholder, and "Open" following
// the selection.
#include "windows/WriteRequestsWindow.h"

#include "widgets/ContentUnavailableView.h"
#include "windows/PanelTestSupport.h"

#include "support/EngineHarness.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QListView>
#include <QPushButton>

#include <vector>

using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelPanelItem;

namespace {

// Fixture for every chooser test: one engine store, a panel store built on it, and the list of
// panel IDs the window asked to open, in the order it asked.
struct ChooserTest : ::testing::Test {
    EngineStore engineStore;
    PanelStore store{engineStore};
    // Filled only by the callback passed in open(), so a test can tell whether opening happened
    // and for which panel.
    std::vector<QUuid> opened;

    // Builds and shows the window over the fixture's store context; the caller owns the window,
    // and the callback appends each ID it is given to opened.
    std::unique_ptr<WriteRequestsWindow> open() {
        auto window = std::make_unique<WriteRequestsWindow>(
            engineStore.context(), [this](const QUuid& id) { opened.push_back(id); });
        window->show();
        return window;
    }

    // Reads column 0 of the list's model in the given role, top to bottom; a row with no text for
    // that role reads as an empty string.
    static QStringList rows(WriteRequestsWindow& window, int role = Qt::DisplayRole) {
        QStringList texts;
        const QAbstractItemModel* model = window.list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            texts.append(model->index(row, 0).data(role).toString());
        }
        return texts;
    }

    // Makes the first row whose display text matches the current row. If no row matches, the test
    // is marked failed but keeps running.
    static void select(WriteRequestsWindow& window, const QString& name) {
        const QAbstractItemModel* model = window.list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name) {
                window.list()->setCurrentIndex(model->index(row, 0));
                return;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
    }
};

} // namespace

// The cases array is built before the loop, so all its requests exist first. Each case then gets
// its own panel named after the case.
TEST_F(ChooserTest, DeviceSummaryNamesEachDeviceOnceInTheOrderTheItemsWereMade) {
    auto* a = store.device(502, "A");
    auto* b = store.device(502, "B");
    auto* noDevice = store.writeRequest(nullptr, "No Device");
    const struct {
        const char* name;
        std::vector<DBSchemaV1::DBModelRequest*> requests; // items in the order they are made
        int macros;
        std::optional<QString> expected;
    } cases[] = {
        {"A, A, B",
         {store.writeRequest(a, "1"), store.writeRequest(a, "2"), store.writeRequest(b, "3")},
         0,
         "A, B"},
        {"B, A, B",
         {store.writeRequest(b, "1"), store.writeRequest(a, "2"), store.writeRequest(b, "3")},
         0,
         "B, A"},
        {"without a Device", {noDevice, store.writeRequest(b, "1")}, 1, "B"},
        {"Macros only", {}, 2, std::nullopt},
        {"no items", {}, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto* panel = store.panel(c.name);
        // Numbered backwards: the summary follows the made order, not sequence.
        std::int64_t sequence = 100;
        // Sequences count down from 100, and any macros continue below the requests. In "B, A, B"
        // the items get 100, 99, 98, and the summary is still "B, A": each device is named at its
        // first appearance, and repeats are dropped.
        for (auto* request : c.requests) {
            store.item(panel, request, sequence--);
        }
        for (int i = 0; i < c.macros; ++i) {
            store.item(panel, store.macro("M"), sequence--);
        }
        // A request with no device adds no name. A panel whose items name no device gives nullopt
        // rather than an empty string, as the last two cases show.
        EXPECT_EQ(WriteRequestsWindow::deviceSummary(*panel), c.expected) << c.name;
    }
}

TEST_F(ChooserTest, ListsTheEnabledPanelsByNameAndFollowsTheStore) {
    auto* device = store.device(502, "PLC");
    auto* beta = store.panel("Beta");
    store.item(beta, store.writeRequest(device, "Start"), 0);
    auto* alpha = store.panel("Alpha");
    store.item(alpha, store.macro("Macro"), 0);
    auto* gamma = store.panel("Gamma", false);
    auto window = open();

    // Beta was made before Alpha, yet Alpha comes first, so rows are sorted by name. Gamma was
    // made disabled, so it has no row.
    EXPECT_EQ(rows(*window), (QStringList{"Alpha", "Beta"}));
    // Alpha holds only a macro, so its description is empty; Beta's one request names PLC.
    EXPECT_EQ(rows(*window, Qt::AccessibleDescriptionRole), (QStringList{"", "PLC"}))
        << "a screen reader hears the caption";

    // The list follows store changes, so each change is polled with waitUntil rather than checked
    // at once.
    gamma->setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return rows(*window) == QStringList{"Alpha", "Beta", "Gamma"}; }));
    // The renamed panel moves to the end, which keeps the rows sorted.
    alpha->setName("Zeta");
    EXPECT_TRUE(waitUntil([&] { return rows(*window) == QStringList{"Beta", "Gamma", "Zeta"}; }));
    // The rows are now Beta, Gamma, Zeta, so only the first description carries the renamed
    // device.
    device->setName("Press");
    EXPECT_TRUE(waitUntil([&] {
        return rows(*window, Qt::AccessibleDescriptionRole) == QStringList{"Press", "", ""};
    }));
    // Adding an item to Gamma on a new device changes Gamma's description as well.
    store.item(gamma, store.writeRequest(store.device(502, "Pump"), "Run"), 0);
    EXPECT_TRUE(waitUntil([&] {
        return rows(*window, Qt::AccessibleDescriptionRole) == QStringList{"Press", "Pump", ""};
    }));
    saveScreenshot(window.get(), "write-chooser-filled");
    // Deleting through the engine context, not the panel store, also removes the row.
    engineStore.context().deleteObject(beta);
    EXPECT_TRUE(waitUntil([&] { return rows(*window) == QStringList{"Gamma", "Zeta"}; }));
}

TEST_F(ChooserTest, OpenFollowsTheSelectedEnabledPanel) {
    store.panel("Alpha");
    auto* beta = store.panel("Beta");
    auto window = open();
    QPushButton* openButton = findByAccessibleName<QPushButton>(window.get(), "Open");
    ASSERT_EQ(openButton, window->openButton());
    // With no row selected, neither the button nor openSelected reports anything.
    EXPECT_FALSE(openButton->isEnabled()) << "nothing selected";
    window->openSelected();
    EXPECT_TRUE(opened.empty());

    select(*window, "Beta");
    ASSERT_TRUE(openButton->isEnabled());
    QTest::mouseClick(openButton, Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QUuid>{beta->panelID()});

    // Disabled elsewhere: its row goes and "Open" with it.
    beta->setEnabled(false);
    // Disabling the selected panel removes its row and clears the selection, so the click below
    // adds nothing to opened.
    ASSERT_TRUE(waitUntil([&] { return rows(*window) == QStringList{"Alpha"}; }));
    EXPECT_FALSE(openButton->isEnabled());
    EXPECT_EQ(window->selectedPanel(), nullptr);
    QTest::mouseClick(openButton, Qt::LeftButton);
    EXPECT_EQ(opened.size(), 1u);

    // The choice stays: enabled again, the panel is selected again.
    beta->setEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return rows(*window) == QStringList{"Alpha", "Beta"}; }));
    // Once Beta's row returns, the earlier choice is selected again and Open is enabled without a
    // new click.
    EXPECT_EQ(window->selectedPanel(), beta);
    EXPECT_TRUE(openButton->isEnabled());
    select(*window, "Alpha");
    EXPECT_EQ(window->selectedPanel()->name(), "Alpha");
}

TEST_F(ChooserTest, ReturnOrADoubleClickOnARowOpensItsPanel) {
    auto* alpha = store.panel("Alpha");
    auto* beta = store.panel("Beta");
    auto window = open();
    // The window is made active so that the list can take focus and receive key events; focus is
    // polled because it arrives later.
    QApplication::setActiveWindow(window.get());
    QListView* list = window->list();
    list->setFocus();
    ASSERT_TRUE(waitUntil([&] { return list->hasFocus(); }));

    // NoUpdate moves only the current index, to Beta's row, without selecting it; Return still
    // opens that row and selects it.
    list->selectionModel()->setCurrentIndex(list->model()->index(1, 0),
                                            QItemSelectionModel::NoUpdate);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opened, std::vector<QUuid>{beta->panelID()});
    EXPECT_EQ(window->selectedPanel(), beta);

    // The first row is Alpha. Its center is the point clicked below.
    const QRect first = list->visualRect(list->model()->index(0, 0));
    // A double-click: a press and release, then the second press.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first.center());
    EXPECT_EQ(opened, (std::vector<QUuid>{beta->panelID(), alpha->panelID()}));
    EXPECT_EQ(window->selectedPanel(), alpha);
}

TEST_F(ChooserTest, WithoutEnabledPanelsItShowsThePlaceholder) {
    auto* hidden = store.panel("Hidden", false);
    auto window = open();
    EXPECT_EQ(window->windowTitle(), "Write Request/Macro selection");
    // The placeholder is found as a child widget and is shown in place of the list while no
    // enabled panel exists.
    auto* placeholder = window->findChild<ContentUnavailableView*>();
    ASSERT_NE(placeholder, nullptr);
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_FALSE(window->list()->isVisible());
    EXPECT_EQ(placeholder->title(), "No Write Request Panels");
    EXPECT_EQ(placeholder->description(), "There are no enabled Write Request Panels available.");
    EXPECT_EQ(placeholder->symbol(), "list.bullet");
    EXPECT_FALSE(window->openButton()->isEnabled());
    saveScreenshot(window.get(), "write-chooser-empty");

    // Enabling the only panel swaps the two views: the list appears and the placeholder hides.
    hidden->setEnabled(true);
    EXPECT_TRUE(waitUntil([&] { return window->list()->isVisible(); }));
    EXPECT_FALSE(placeholder->isVisible());
}
