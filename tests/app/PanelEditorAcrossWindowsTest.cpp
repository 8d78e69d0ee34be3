// A panel put together in its editor, items added through the sheets and
// reordered by drops, shows its buttons in the editor's order in the panel
// window on the same store, and the window follows drops made while it is
// open.
#include "editors/AddPanelMacroSheet.h"
#include "editors/AddRequestSheet.h"
#include "editors/MemberEditorTestSupport.h"
#include "editors/MemberRow.h"
#include "editors/NameColumn.h"
#include "editors/PanelItemManager.h"
#include "editors/PanelItemRow.h"
#include "editors/PanelSheetRow.h"
#include "editors/WriteRequestPanel.h"
#include "windows/PanelTestSupport.h"
#include "windows/WriteRequestWindow.h"

#include "support/EngineHarness.h"
#include "support/FakeModbusServer.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <memory>

using DBSchemaV1::DBModelPanelItem;

namespace {

struct PanelEditorAcrossWindowsTest : ::testing::Test {
    void TearDown() override { letClosedPanelWindowsFinish(); }

    PanelItemManager& items() { return *editor->itemManager(); }

    // Opens a sheet with its button and clicks the "+" of each named row.
    void addThroughSheet(QPushButton* opener, const std::function<AddMemberSheet*()>& sheetOf,
                         const QStringList& names) {
        opener->click();
        AddMemberSheet* sheet = sheetOf();
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            PanelSheetRow* row = nullptr;
            ASSERT_TRUE(waitUntil([&] {
                for (auto* candidate : sheet->rows()) {
                    auto* offered = static_cast<PanelSheetRow*>(candidate);
                    if (offered->nameColumn()->nameLabel()->text() == name) {
                        row = offered;
                        return true;
                    }
                }
                return false;
            }));
            QTest::mouseClick(row->addButton(), Qt::LeftButton);
        }
        sheet->doneButton()->click();
    }

    // The editor's items, first to last, by the labels their buttons carry.
    QStringList editorOrder() {
        QStringList labels;
        for (const auto* item : items().sortedItems()) {
            labels.append(item->request() ? item->request()->shortName()
                                          : item->macro()->shortName());
        }
        return labels;
    }

    DBModelPanelItem* itemLabelled(const QString& label) {
        for (auto* item : items().sortedItems()) {
            if ((item->request() ? item->request()->shortName() : item->macro()->shortName()) ==
                label) {
                return item;
            }
        }
        return nullptr;
    }

    // Drags the row of `dragged` by what its handle carries and drops it on
    // the row of `target` at height `y`, once the rows show the list's order.
    bool drag(const QString& dragged, const QString& target, qreal y) {
        const bool laidOut = waitUntil([&] {
            const auto sorted = items().sortedItems();
            for (qsizetype i = 0; i < sorted.size(); ++i) {
                if (items().rowOf(sorted[i]) == nullptr ||
                    (i > 0 && items().rowOf(sorted[i - 1])->y() >= items().rowOf(sorted[i])->y())) {
                    return false;
                }
            }
            return true;
        });
        DBModelPanelItem* from = itemLabelled(dragged);
        DBModelPanelItem* onto = itemLabelled(target);
        if (!laidOut || from == nullptr || onto == nullptr) {
            return false;
        }
        std::unique_ptr<QMimeData> data(items().rowOf(from)->mimeData());
        return sendDrop(items().rowOf(onto), data->text(), QPointF(100, y));
    }

    EngineHarness harness;
    PanelStore store{harness.store};
    std::unique_ptr<WriteRequestPanel> editor;
};

} // namespace

TEST_F(PanelEditorAcrossWindowsTest, ThePanelWindowShowsTheEditorsOrderAndFollowsItsDrops) {
    auto* device = store.device(unusedLoopbackPort());
    auto* start = store.writeRequest(device, "Start pump");
    store.writeRequest(device, "Stop pump");
    store.writeRequest(device, "Reset alarm");
    store.macro("Flush lines", {start});
    auto* panel = store.panel("Pumps");

    editor = std::make_unique<WriteRequestPanel>(harness.context(), *panel);
    editor->resize(600, 520);
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));

    // Added in an order other than the sheet's, which lists by name.
    addThroughSheet(items().addRequestButton(), [&] { return items().addRequestSheet(); },
                    {"Start pump", "Stop pump", "Reset alarm"});
    addThroughSheet(items().addMacroButton(), [&] { return items().addMacroSheet(); },
                    {"Flush lines"});
    ASSERT_EQ(editorOrder(),
              (QStringList{"Start pump", "Stop pump", "Reset alarm", "Flush lines"}));

    ASSERT_TRUE(drag("Flush lines", "Start pump", 0));
    ASSERT_TRUE(drag("Start pump", "Reset alarm", MemberRow::rowHeight - 1));
    const QStringList built{"Flush lines", "Stop pump", "Reset alarm", "Start pump"};
    ASSERT_EQ(editorOrder(), built);
    ASSERT_TRUE(harness.context().save());

    auto window =
        std::make_unique<WriteRequestWindow>(harness.context(), harness.engine(), panel->panelID());
    window->show();
    EXPECT_TRUE(waitUntil([&] { return labelsInOrder(window.get()) == built; }))
        << labelsInOrder(window.get()).join(", ").toStdString();

    // Reordered while the window is open: upwards onto a row's top half,
    // then downwards onto a row's lower half.
    struct Drop {
        const char* dragged;
        const char* target;
        qreal y;
        QStringList order;
    };
    const Drop drops[] = {
        {"Reset alarm",
         "Flush lines",
         MemberRow::rowHeight / 2.0 - 0.1,
         {"Reset alarm", "Flush lines", "Stop pump", "Start pump"}},
        {"Flush lines",
         "Start pump",
         MemberRow::rowHeight / 2.0,
         {"Reset alarm", "Stop pump", "Start pump", "Flush lines"}},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.dragged);
        ASSERT_TRUE(drag(d.dragged, d.target, d.y));
        EXPECT_EQ(editorOrder(), d.order);
        EXPECT_TRUE(waitUntil([&] { return labelsInOrder(window.get()) == d.order; }))
            << labelsInOrder(window.get()).join(", ").toStdString();
    }
    EXPECT_TRUE(harness.context().save());
}
