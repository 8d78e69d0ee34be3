// Long names, unbroken or with spaces, in every list and row that shows a
// record's name on one line: the choosers, the managers' sidebars, the Macro
// steps and panel items, the rows of the add sheets and the Request form's
// Device picker. None makes its list
// or window scroll sideways; a name too long for its room ends in "…", the
// whole of it is the tooltip and what a screen reader reads. The windows are
// tried at their smallest, their default and a large size.
#include "editors/AddMemberSheet.h"
#include "editors/AddPanelMacroSheet.h"
#include "editors/AddRequestSheet.h"
#include "editors/Devices.h"
#include "editors/EntityPicker.h"
#include "editors/Macro.h"
#include "editors/MacroRequestManager.h"
#include "editors/MacroSheetRow.h"
#include "editors/MacroStepRow.h"
#include "editors/Macros.h"
#include "editors/NameColumn.h"
#include "editors/PanelItemManager.h"
#include "editors/PanelItemRow.h"
#include "editors/PanelSheetRow.h"
#include "editors/Requests.h"
#include "editors/WriteRequestPanel.h"
#include "editors/WriteRequestPanels.h"
#include "engine/EngineStore.h"
#include "model/DBSchemaV1.h"
#include "widgets/DisplayText.h"
#include "widgets/ElidedLabel.h"
#include "widgets/ElidedText.h"
#include "windows/ReadRequestsWindow.h"
#include "windows/WriteRequestsWindow.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessibleTableInterface>
#include <QHelpEvent>
#include <QLabel>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <functional>
#include <memory>
#include <ostream>

using namespace DBSchemaV1;

namespace {

// A name of 500 characters beginning with `initial`: one unbroken word, or
// words with spaces.
QString longName(QChar initial, bool spaced) {
    QString name = initial;
    while (name.size() < 500) {
        name += spaced ? QStringLiteral(" pump") : QStringLiteral("x");
    }
    return name.left(500);
}

// Every record that shows a name, all named after one pattern: the Device
// "D…", the Read Request "R…" and the Write Request "W…" on it, the Macro
// "M…" with a step of "W…", the panel "P…" with items of "W…" and "M…", and
// an empty Macro and panel whose sheets offer them.
struct Records {
    Records(EngineStore& store, const std::function<QString(QChar)>& nameOf) {
        DBModelContext& context = store.context();
        device = store.device(502);
        device->setName(nameOf(u'D'));
        read = store.request(device, store.function(3));
        read->setName(nameOf(u'R'));
        write = store.request(device, store.function(6));
        write->setName(nameOf(u'W'));
        macro = context.create<DBModelMacro>(nameOf(u'M'), QStringLiteral("M"), QString(), true);
        step = context.create<DBModelMacroRequest>(macro, write, 0, 0);
        panel = context.create<DBModelPanel>(nameOf(u'P'), true);
        requestItem = context.create<DBModelPanelItem>(panel, write, nullptr, 0);
        macroItem = context.create<DBModelPanelItem>(panel, nullptr, macro, 1);
        // Named so that they sort after the long names.
        emptyMacro =
            context.create<DBModelMacro>(QStringLiteral("~"), QStringLiteral("~"), QString(), true);
        emptyPanel = context.create<DBModelPanel>(QStringLiteral("~"), true);
    }

    DBModelDevice* device;
    DBModelRequest* read;
    DBModelRequest* write;
    DBModelMacro* macro;
    DBModelMacroRequest* step;
    DBModelPanel* panel;
    DBModelPanelItem* requestItem;
    DBModelPanelItem* macroItem;
    DBModelMacro* emptyMacro;
    DBModelPanel* emptyPanel;
};

// Lets layouts settle after a change of content or size.
void settle() {
    runEventsFor(std::chrono::milliseconds(50));
}

// What a tooltip request at `point` of `widget` shows as a user reads it,
// its invisible marks left out; empty for none. A tooltip is no wider than
// the screen.
QString toolTipAt(QWidget* widget, QPoint point) {
    QToolTip::hideText();
    QHelpEvent event(QEvent::ToolTip, point, widget->mapToGlobal(point));
    QApplication::sendEvent(widget, &event);
    if (!QToolTip::isVisible()) {
        return {};
    }
    if (const QLabel* tip = shownToolTipLabel()) {
        EXPECT_LE(tip->width(), widget->screen()->geometry().width());
    }
    QString shown = shownToolTip();
    QToolTip::hideText();
    return shown.remove(QChar(ElidedText::breakOpportunity)).remove(QChar(ElidedText::notMarkup));
}

// Whether `widget` or a scroll area around it in its window can scroll sideways.
QString scrollsSideways(QWidget* widget) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w);
            area != nullptr && area->horizontalScrollBar()->maximum() > 0) {
            return QStringLiteral("%1 scrolls %2 pixels sideways")
                .arg(area->metaObject()->className())
                .arg(area->horizontalScrollBar()->maximum());
        }
        if (w->isWindow()) {
            break;
        }
    }
    return {};
}

// A row of a list of records (a chooser's or a sidebar's) naming `name`,
// with `caption` beneath it when there is one.
struct ListRow {
    QAbstractItemView* list;
    QString name;
    QString caption;
};

// A label of a row, or a picker, naming a record.
struct RowLabel {
    QWidget* label; // a label, or a picker
    QString text;
};

// Where a name is shown: a window holding it, and how to find it there.
struct Place {
    const char* what;
    std::function<QMainWindow*(DBModelContext&, Records&)> open;
    std::function<ListRow(QMainWindow*, Records&)> row = {};            // for a list
    std::function<QList<RowLabel>(QMainWindow*, Records&)> labels = {}; // for rows of widgets
    std::function<AddMemberSheet*(QMainWindow*, Records&)> sheet = {};  // the labels are in a sheet
};

int rowNamed(QAbstractItemView* list, const QString& name) {
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        if (list->model()->index(row, 0).data().toString() == name) {
            return row;
        }
    }
    return -1;
}

template <class Window> QMainWindow* manager(DBModelContext& context) {
    return new Window(context);
}

// The manager with `record` selected, its form shown.
template <class Window> QMainWindow* managerShowing(DBModelContext& context, DBEntity* record) {
    auto* window = new Window(context);
    window->select(record);
    return window;
}

ListRow sidebarRow(QMainWindow* window, const QString& name) {
    return {static_cast<ManagerWindow*>(window)->list(), DisplayText::of(name), {}};
}

QList<RowLabel> nameColumnLabels(NameColumn* column, const QString& name, const QString& caption) {
    QList<RowLabel> out{{column->nameLabel(), DisplayText::of(name)}};
    if (!caption.isEmpty()) {
        out.append({column->captionLabel(), DisplayText::of(caption)});
    }
    return out;
}

MacroRequestManager* stepsOf(QMainWindow* window) {
    return static_cast<Macro*>(static_cast<ManagerWindow*>(window)->form())->requestManager();
}

PanelItemManager* itemsOf(QMainWindow* window) {
    return static_cast<WriteRequestPanel*>(static_cast<ManagerWindow*>(window)->form())
        ->itemManager();
}

// The one row of an add sheet that offers `record`.
template <class Row> Row* sheetRow(AddMemberSheet* sheet, const DBEntity* record) {
    for (RecordRow* row : sheet->rows()) {
        if (row->record() == record) {
            return static_cast<Row*>(row);
        }
    }
    return nullptr;
}

const Place places[] = {
    {.what = "the Read Requests chooser",
     .open = [](DBModelContext& c, Records&) { return new ReadRequestsWindow(c, {}); },
     .row =
         [](QMainWindow* w, Records& r) {
             return ListRow{w->findChild<QAbstractItemView*>(), DisplayText::of(r.read->name()),
                            DisplayText::of(r.device->name()) + QStringLiteral(" \u2014 ") +
                                r.read->function()->name()};
         }},
    {.what = "the Write Requests chooser",
     .open = [](DBModelContext& c, Records&) { return new WriteRequestsWindow(c, {}); },
     .row =
         [](QMainWindow* w, Records& r) {
             return ListRow{w->findChild<QAbstractItemView*>(), DisplayText::of(r.panel->name()),
                            DisplayText::of(r.device->name())};
         }},
    {.what = "the Devices sidebar",
     .open = [](DBModelContext& c, Records&) { return manager<Devices>(c); },
     .row =
         [](QMainWindow* w, Records& r) {
             return sidebarRow(w, r.device->name());
         }},
    {.what = "the Requests sidebar",
     .open = [](DBModelContext& c, Records&) { return manager<Requests>(c); },
     .row =
         [](QMainWindow* w, Records& r) {
             return sidebarRow(w, r.write->name());
         }},
    {.what = "the Macros sidebar",
     .open = [](DBModelContext& c, Records&) { return manager<Macros>(c); },
     .row =
         [](QMainWindow* w, Records& r) {
             return sidebarRow(w, r.macro->name());
         }},
    {.what = "the Panels sidebar",
     .open = [](DBModelContext& c, Records&) { return manager<WriteRequestPanels>(c); },
     .row =
         [](QMainWindow* w, Records& r) {
             return sidebarRow(w, r.panel->name());
         }},
    {.what = "a Macro step",
     .open = [](DBModelContext& c, Records& r) { return managerShowing<Macros>(c, r.macro); },
     .labels =
         [](QMainWindow* w, Records& r) {
             return nameColumnLabels(stepsOf(w)->rowOf(r.step)->nameColumn(), r.write->name(),
                                     r.device->name());
         }},
    {.what = "the panel items",
     .open = [](DBModelContext& c,
                Records& r) { return managerShowing<WriteRequestPanels>(c, r.panel); },
     .labels =
         [](QMainWindow* w, Records& r) {
             return nameColumnLabels(itemsOf(w)->rowOf(r.requestItem)->nameColumn(),
                                     r.write->name(), {}) +
                    nameColumnLabels(itemsOf(w)->rowOf(r.macroItem)->nameColumn(), r.macro->name(),
                                     {});
         }},
    {.what = "the Request form's Device picker",
     .open = [](DBModelContext& c, Records& r) { return managerShowing<Requests>(c, r.read); },
     .labels =
         [](QMainWindow* w, Records& r) {
             return QList<RowLabel>{
                 {w->findChild<EntityPicker*>(), DisplayText::of(r.device->name())}};
         }},
    {.what = "the Macro's add sheet",
     .open = [](DBModelContext& c, Records& r) { return managerShowing<Macros>(c, r.emptyMacro); },
     .labels =
         [](QMainWindow* w, Records& r) {
             auto* row = sheetRow<MacroSheetRow>(stepsOf(w)->addRequestSheet(), r.write);
             return nameColumnLabels(row->nameColumn(), r.write->name(), r.device->name());
         },
     .sheet = [](QMainWindow* w, Records&) -> AddMemberSheet* {
         stepsOf(w)->showAddRequest();
         return stepsOf(w)->addRequestSheet();
     }},
    {.what = "the panel's Request sheet",
     .open = [](DBModelContext& c,
                Records& r) { return managerShowing<WriteRequestPanels>(c, r.emptyPanel); },
     .labels =
         [](QMainWindow* w, Records& r) {
             auto* row = sheetRow<PanelSheetRow>(itemsOf(w)->addRequestSheet(), r.write);
             return nameColumnLabels(row->nameColumn(), r.write->name(), r.device->name());
         },
     .sheet = [](QMainWindow* w, Records&) -> AddMemberSheet* {
         itemsOf(w)->showAddRequest();
         return itemsOf(w)->addRequestSheet();
     }},
    {.what = "the panel's Macro sheet",
     .open = [](DBModelContext& c,
                Records& r) { return managerShowing<WriteRequestPanels>(c, r.emptyPanel); },
     .labels =
         [](QMainWindow* w, Records& r) {
             auto* row = sheetRow<PanelSheetRow>(itemsOf(w)->addMacroSheet(), r.macro);
             return nameColumnLabels(row->nameColumn(), r.macro->name(), {});
         },
     .sheet = [](QMainWindow* w, Records&) -> AddMemberSheet* {
         itemsOf(w)->showAddMacro();
         return itemsOf(w)->addMacroSheet();
     }},
};

// The sizes a window is tried at: its smallest, as it opens, and large.
QList<QSize> sizesOf(QWidget* window) {
    return {window->minimumSizeHint().expandedTo(window->minimumSize()), window->size(),
            QSize(1280, 800)};
}

// Checks a list's row: the list does not scroll sideways, the row is no
// wider than the list, its tooltip is the whole text exactly when a line is
// cut, and a screen reader reads the name and the caption whole.
void checkListRow(const ListRow& row, bool cut) {
    ASSERT_NE(row.list, nullptr);
    const int index = rowNamed(row.list, row.name);
    ASSERT_GE(index, 0);
    const QModelIndex modelIndex = row.list->model()->index(index, 0);
    row.list->scrollTo(modelIndex);
    EXPECT_EQ(scrollsSideways(row.list), QString());
    const QRect rect = row.list->visualRect(modelIndex);
    EXPECT_LE(rect.right(), row.list->viewport()->width());

    const QString whole =
        row.caption.isEmpty() ? row.name : row.name + QLatin1Char('\n') + row.caption;
    EXPECT_EQ(toolTipAt(row.list->viewport(), rect.center()), cut ? whole : QString());

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(row.list);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->tableInterface(), nullptr);
    QAccessibleInterface* cell = list->tableInterface()->cellAt(index, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name), row.name);
    if (!row.caption.isEmpty()) {
        EXPECT_EQ(cell->text(QAccessible::Description), row.caption);
    }
}

// Checks a row's label: it stays inside its row and across its window, nothing around
// it scrolls sideways, it ends in "…" exactly when its text is too long, its
// tooltip is then the whole text, and a screen reader reads it whole.
void checkLabel(const RowLabel& row, bool cut) {
    QWidget* widget = row.label;
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(scrollsSideways(widget), QString());
    // Across: inside the window (down, the form may scroll).
    QWidget* window = widget->window();
    const int left = widget->mapTo(window, QPoint(0, 0)).x();
    EXPECT_GE(left, 0);
    EXPECT_LE(left + widget->width(), window->width());
    EXPECT_TRUE(widget->parentWidget()->rect().contains(widget->geometry()));

    QString shown;
    int room = 0;
    if (auto* picker = qobject_cast<EntityPicker*>(widget)) {
        EXPECT_EQ(picker->currentText(), row.text);
        // What a screen reader reads of a picker: its choice.
        EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->text(QAccessible::Value),
                  row.text);
        shown = picker->shownText();
        room = picker->width();
    } else {
        auto* label = qobject_cast<QLabel*>(widget);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), row.text);
        EXPECT_EQ(accessibleNameOf(label), row.text);
        auto* elided = qobject_cast<ElidedLabel*>(label);
        ASSERT_NE(elided, nullptr) << "a name is shown by a label that ends it in \u2026";
        shown = elided->shownText();
        room = label->contentsRect().width();
    }
    EXPECT_LE(widget->fontMetrics().horizontalAdvance(shown), room);
    if (cut) {
        EXPECT_TRUE(shown.endsWith(u'\u2026')) << shown.toStdString();
        EXPECT_GT(shown.size(), 1) << "some of the name shows";
    } else {
        EXPECT_EQ(shown, row.text);
    }
    EXPECT_EQ(toolTipAt(widget, widget->rect().center()), cut ? row.text : QString());
}

struct Names {
    const char* what;
    std::function<QString(QChar)> nameOf;
    bool cut;
};

void PrintTo(const Names& names, std::ostream* out) {
    *out << names.what;
}

class LongNamesTest : public ::testing::TestWithParam<Names> {
protected:
    EngineStore store;
};

} // namespace

TEST_P(LongNamesTest, EndInAnEllipsisWithTheWholeNameInTheTooltipAndToScreenReaders) {
    const Names& names = GetParam();
    Records records(store, names.nameOf);
    for (const Place& place : places) {
        SCOPED_TRACE(place.what);
        std::unique_ptr<QMainWindow> window(place.open(store.context(), records));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QWidget* shown = window.get();
        if (place.sheet) {
            shown = place.sheet(window.get(), records);
            ASSERT_NE(shown, nullptr);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
        }
        for (const QSize& size : sizesOf(shown)) {
            SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
            shown->resize(size);
            settle();
            if (place.row) {
                checkListRow(place.row(window.get(), records), names.cut);
            } else {
                for (const RowLabel& label : place.labels(window.get(), records)) {
                    checkLabel(label, names.cut);
                }
            }
            saveScreenshot(
                shown, QStringLiteral("long-names-%1-%2-%3x%4")
                           .arg(QString::fromLatin1(place.what).remove(u'\'').replace(u' ', u'-'),
                                QString::fromLatin1(names.what))
                           .arg(size.width())
                           .arg(size.height()));
        }
        if (shown != window.get()) {
            shown->close();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, LongNamesTest,
    ::testing::Values(
        Names{"unbroken", [](QChar c) { return longName(c, false); }, true},
        Names{"spaced", [](QChar c) { return longName(c, true); }, true},
        // Markup in a name is text, in the tooltip too.
        Names{"markup",
              [](QChar c) { return QStringLiteral("<b>%1</b> &lt;").arg(c) + longName(c, true); },
              true},
        Names{"short", [](QChar c) { return QString(c) + QStringLiteral(" 1"); }, false}),
    [](const auto& info) { return std::string(info.param.what); });
