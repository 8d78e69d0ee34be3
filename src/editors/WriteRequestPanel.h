#pragma once

#include <QWidget>

class DBModelContext;
class GrowingTextEdit;
class PanelItemManager;
class QCheckBox;

namespace DBSchemaV1 {
class DBModelPanel;
}

// The form of one Write Request Panel: its switch and name, edited in
// place, and its items in the order of the panel's buttons.
class WriteRequestPanel final : public QWidget {
    Q_OBJECT

public:
    WriteRequestPanel(DBModelContext& context, DBSchemaV1::DBModelPanel& panel,
                      QWidget* parent = nullptr);

    DBSchemaV1::DBModelPanel& panel() const { return m_panel; }
    QCheckBox* enableSwitch() const { return m_enable; }
    GrowingTextEdit* nameField() const { return m_name; }
    PanelItemManager* itemManager() const { return m_items; }

private:
    DBSchemaV1::DBModelPanel& m_panel;
    QCheckBox* m_enable;
    GrowingTextEdit* m_name;
    PanelItemManager* m_items;
};
