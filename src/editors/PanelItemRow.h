#pragma once

#include "editors/MemberRow.h"

namespace DBSchemaV1 {
class DBModelPanelItem;
}

class NameColumn;
class QToolButton;

// The row of one panel item: a Request's name in blue over "Request", a
// Macro's name in green over "Macro", either marked "Disabled" while it is
// disabled, or "Invalid Panel Item" in red for an item with neither; then
// the remove button. Never dimmed.
class PanelItemRow final : public MemberRow {
    Q_OBJECT

public:
    PanelItemRow(DBSchemaV1::DBModelPanelItem& item, DropHandler onDrop, QWidget* parent = nullptr);

    DBSchemaV1::DBModelPanelItem* item() const;
    void refresh() override;

    NameColumn* nameColumn() const { return m_names; }
    QToolButton* removeButton() const { return m_remove; }

signals:
    void removeRequested(DBSchemaV1::DBModelPanelItem* item);

private:
    NameColumn* m_names;
    QToolButton* m_remove;
};
