#pragma once

#include "editors/RecordRow.h"

#include <functional>

class NameColumn;
class QToolButton;

// A row of a panel's add sheets: the record's name (and, for a Request, its
// Device), then a borderless "plus.circle" button, the only part that adds.
class PanelSheetRow final : public RecordRow {
    Q_OBJECT

public:
    // `show` puts the record's texts into the name column.
    PanelSheetRow(DBEntity& record, const QString& addToolTip,
                  std::function<void(NameColumn&)> show, QWidget* parent = nullptr);

    void refresh() override;

    QToolButton* addButton() const { return m_add; }
    NameColumn* nameColumn() const { return m_names; }

signals:
    void addRequested(DBEntity* record);

private:
    std::function<void(NameColumn&)> m_show;
    NameColumn* m_names;
    QToolButton* m_add;
};
