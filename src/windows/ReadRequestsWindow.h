// The Read Requests chooser: the enabled Read Requests that have a Device,
// sorted by name and following the store live, and an "Open" button that
// opens the selected one's results window (or brings it forward); Return or a
// double-click on a row opens that one. The chooser
// stays open and keeps its selection. It never writes the store and never
// touches the engine.
#pragma once

#include "windows/ReadRequestWindowID.h"

#include <QMainWindow>
#include <QUuid>

#include <functional>
#include <optional>

class ContentUnavailableView;
class DBModelContext;
class ChooserList;
class QPushButton;
class ReadRequestListModel;
namespace DBSchemaV1 {
class DBModelRequest;
}

class ReadRequestsWindow : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString title = QStringLiteral("Read Requests");
    using OpenResults = std::function<void(const ReadRequestWindowID&)>;

    ReadRequestsWindow(DBModelContext& context, OpenResults openResults, QWidget* parent = nullptr);

    // The list's selection.
    std::optional<QUuid> selectedRequestID() const { return m_selectedRequestID; }
    void selectRequest(const QUuid& requestID);
    // The selected Request while it is listed, else nullptr.
    DBSchemaV1::DBModelRequest* selectedRequest() const;
    // The "Open" button's action.
    void openSelected();

    ReadRequestListModel* listModel() const { return m_model; }

private:
    void selectionChanged();
    void updateContent();

    OpenResults m_openResults;
    ReadRequestListModel* m_model;
    std::optional<QUuid> m_selectedRequestID;
    bool m_selectedRowLeaving = false;
    ContentUnavailableView* m_empty = nullptr;
    ChooserList* m_list = nullptr;
    QPushButton* m_open = nullptr;
};
