// The Write Requests chooser: the enabled Write Request Panels by name, each
// with the names of the Devices its Write Requests use, and an "Open" button
// that opens the selected panel's window. The list follows the store live: a
// panel enabled, disabled, renamed or given other items elsewhere joins the
// list, leaves it or changes at once. Return or a double-click on a row opens
// that panel.
#pragma once

#include "windows/ChooserList.h"

#include <QMainWindow>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class DBModelContext;
class DBQueryModel;
class QAbstractProxyModel;
class QPushButton;
class QStackedWidget;

namespace DBSchemaV1 {
class DBModelPanel;
}

class WriteRequestsWindow : public QMainWindow {
    Q_OBJECT
public:
    using OpenPanel = std::function<void(const QUuid& panelID)>;

    WriteRequestsWindow(DBModelContext& context, OpenPanel openPanel, QWidget* parent = nullptr);
    ~WriteRequestsWindow() override;

    // The names of the Devices of the panel's Write Requests, in the order the
    // items were made, each once, joined by ", "; none when there is none.
    static std::optional<QString> deviceSummary(const DBSchemaV1::DBModelPanel& panel);

    // Opens the selected panel's window; nothing when none is selected.
    void openSelected();
    // The selected panel while it is listed.
    DBSchemaV1::DBModelPanel* selectedPanel() const;

    QListView* list() const { return m_list; }
    QPushButton* openButton() const { return m_openButton; }

private:
    void selectionChanged();
    // The list's rows changed: keep the chosen panel selected while it is
    // listed, and show the placeholder when nothing is.
    void rowsChanged();
    int rowOf(const QUuid& panelID) const;
    DBSchemaV1::DBModelPanel* panelAt(int row) const;

    OpenPanel m_openPanel;
    std::unique_ptr<DBQueryModel> m_panels;
    QAbstractProxyModel* m_rows = nullptr;
    QStackedWidget* m_pages = nullptr;
    ChooserList* m_list = nullptr;
    QPushButton* m_openButton = nullptr;
    std::optional<QUuid> m_selectedPanelID;
    bool m_rowsChanging = false;
};
