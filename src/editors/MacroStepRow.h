#pragma once

#include "editors/MemberRow.h"

namespace DBSchemaV1 {
class DBModelMacroRequest;
}

class DelayField;
class NameColumn;
class QGraphicsOpacityEffect;
class QLabel;
class QToolButton;

// The row of one Macro step: the step's Request by name with its Device (or
// "No Device"), dimmed and marked "Disabled" while the Request is disabled;
// the step's delay, written when committed; and the remove button.
class MacroStepRow final : public MemberRow {
    Q_OBJECT

public:
    static constexpr qreal disabledOpacity = 0.45;

    MacroStepRow(DBSchemaV1::DBModelMacroRequest& step, DropHandler onDrop,
                 QWidget* parent = nullptr);

    DBSchemaV1::DBModelMacroRequest* step() const;
    void refresh() override;

    NameColumn* nameColumn() const { return m_names; }
    // The name column's opacity: 1 for an enabled Request.
    qreal nameOpacity() const;
    DelayField* delayField() const { return m_delay; }
    QToolButton* removeButton() const { return m_remove; }

signals:
    void removeRequested(DBSchemaV1::DBModelMacroRequest* step);

private:
    NameColumn* m_names;
    QGraphicsOpacityEffect* m_dimming;
    DelayField* m_delay;
    QToolButton* m_remove;
};
