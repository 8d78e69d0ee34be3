// The sidebar of a manager window: the entity's heading in bold over the list
// of its records (a live query). The selection is a record, not a row: it
// stays on its record when rows are added above it or the list re-sorts, and
// it clears when the record leaves the list.
#pragma once

#include "model/DBEntity.h"
#include "model/DBQueryModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QHBoxLayout;

class RecordSidebar : public QWidget {
    Q_OBJECT
public:
    RecordSidebar(const QString& heading, std::unique_ptr<DBQueryModel> records,
                  QWidget* parent = nullptr);
    ~RecordSidebar() override;

    // The selected record, or nullptr.
    DBEntity* selection() const { return m_selection.data(); }
    // Selects a listed record; nullptr, or a record not listed, clears.
    void select(DBEntity* record);

    // Puts a bar at the trailing end of the heading's row (the add and delete buttons).
    void setToolBar(QWidget* bar);

    QListView* list() const { return m_list; }
    DBQueryModel* records() const { return m_records.get(); }
    QLabel* heading() const { return m_heading; }

signals:
    // The selected record changed (nullptr: none).
    void selectionChanged(DBEntity* record);

private:
    void userSelectionChanged();
    // Puts the view's selection back on the selected record after the rows changed.
    void followRecord();
    void setSelection(DBEntity* record);

    std::unique_ptr<DBQueryModel> m_records;
    QHBoxLayout* m_header = nullptr;
    QLabel* m_heading = nullptr;
    QListView* m_list = nullptr;
    QPointer<DBEntity> m_selection;
    bool m_syncing = false;
    bool m_rowsChanging = false;
};
