// The window of one Write Request Panel: the panel's name over a column of
// buttons, one per panel item in ascending sequence. Pressing a button sends
// the item's Write Request or runs its Macro; the button then shows the
// outcome as a badge (a success for one second; a failure, a busy Device or a
// cancellation until the next press). The panel never shows a failure's text.
//
// The window follows the store live: renamed, reordered, added and removed
// items, and Requests or Macros enabled or disabled elsewhere, show at once. A
// deleted panel shows "Panel Not Found". Closing the window lets go of every
// execution it started; one still running goes on to its end unobserved.
#pragma once

#include "windows/PanelItemButton.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QUuid>

#include <map>
#include <memory>
#include <vector>

class DBModelContext;
class DBQueryModel;
class ExecutionManager;
class FloatWindowButton;
class PanelItemExecutions;
class QLabel;
class QScrollArea;
class QToolBar;
class QVBoxLayout;
class WrappingLabel;

namespace DBSchemaV1 {
class DBModelPanel;
class DBModelPanelItem;
} // namespace DBSchemaV1

class WriteRequestWindow : public QMainWindow {
    Q_OBJECT
public:
    using PanelButtonStyle = ::PanelButtonStyle;

    static constexpr int minimumContentWidth = 220;
    // The width the window takes the first time it is shown.
    static constexpr int initialContentWidth = 300;

    WriteRequestWindow(DBModelContext& context, ExecutionManager& engine, const QUuid& panelID,
                       QWidget* parent = nullptr);
    ~WriteRequestWindow() override;

    QUuid panelID() const { return m_panelID; }
    // The panel's items in ascending sequence, equal numbers in the order the
    // items were made; empty without a panel.
    static QList<DBSchemaV1::DBModelPanelItem*> sortedItems(const DBSchemaV1::DBModelPanel* panel);

    PanelItemExecutions& executions() { return *m_executions; }
    FloatWindowButton* floatButton() const { return m_floatButton; }

private:
    // What stands in the column for one item: a button, or the red text of an
    // item with neither a Request nor a Macro.
    struct ItemView {
        enum class Kind { request, macro, invalid };
        Kind kind = Kind::invalid;
        QWidget* widget = nullptr;
        PanelItemButton* button = nullptr; // none for an invalid item
        QPointer<DBSchemaV1::DBModelPanelItem> item;
    };

    DBSchemaV1::DBModelPanel* panel() const;
    void refresh();
    void showPanel(const DBSchemaV1::DBModelPanel& panel);
    void showNotFound();
    ItemView makeItemView(DBSchemaV1::DBModelPanelItem* item, ItemView::Kind kind);
    void updateItemView(ItemView& view);
    void removeItemView(const QUuid& panelItemID);
    void executePanelItem(const QPointer<DBSchemaV1::DBModelPanelItem>& item);
    void showItemState(const QUuid& panelItemID);
    void windowFound(QWidget* window);
    void applyInitialWidth();
    void windowClosing();

    const QUuid m_panelID;
    std::unique_ptr<DBQueryModel> m_panels;
    PanelItemExecutions* m_executions = nullptr;

    QWidget* m_pages = nullptr; // holds the two pages
    QScrollArea* m_panelPage = nullptr;
    QWidget* m_notFoundPage = nullptr;
    WrappingLabel* m_nameLabel = nullptr;
    QVBoxLayout* m_itemsLayout = nullptr;
    QToolBar* m_toolBar = nullptr;
    FloatWindowButton* m_floatButton = nullptr;

    std::map<QUuid, ItemView> m_itemViews; // by panelItemID
    std::vector<QWidget*> m_itemOrder;     // as laid out
    QPointer<QWidget> m_viewWindow;
    bool m_hasAppliedInitialWindowWidth = false;
};
