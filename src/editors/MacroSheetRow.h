#pragma once

#include "editors/RecordRow.h"

namespace DBSchemaV1 {
class DBModelRequest;
}

class NameColumn;
class RowButton;

// A row of the Macro's add sheet: one plain button over the whole row with
// the Request's name, its Device (or "No Device") and a "plus.circle".
// A click (or Space) adds; it is no push button, so the Return key stays
// with the sheet's "Done".
class MacroSheetRow final : public RecordRow {
    Q_OBJECT

public:
    explicit MacroSheetRow(DBSchemaV1::DBModelRequest& request, QWidget* parent = nullptr);

    DBSchemaV1::DBModelRequest* request() const;
    void refresh() override;

    RowButton* button() const { return m_button; }
    NameColumn* nameColumn() const { return m_names; }

signals:
    void addRequested(DBSchemaV1::DBModelRequest* request);

private:
    RowButton* m_button;
    NameColumn* m_names;
};
