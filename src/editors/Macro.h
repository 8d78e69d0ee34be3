#pragma once

#include <QWidget>

class DBModelContext;
class GrowingTextEdit;
class MacroRequestManager;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace DBSchemaV1 {
class DBModelMacro;
}

// The form of one Macro: its switch, name, button label and description,
// edited in place (every keystroke goes into the record), its steps with
// their delays, and two notes on the delays.
class Macro final : public QWidget {
    Q_OBJECT

public:
    Macro(DBModelContext& context, DBSchemaV1::DBModelMacro& macro, QWidget* parent = nullptr);

    DBSchemaV1::DBModelMacro& macro() const { return m_macro; }
    QCheckBox* enableSwitch() const { return m_enable; }
    GrowingTextEdit* nameField() const { return m_name; }
    QLineEdit* buttonLabelField() const { return m_buttonLabel; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    MacroRequestManager* requestManager() const { return m_requests; }

private:
    DBSchemaV1::DBModelMacro& m_macro;
    QCheckBox* m_enable;
    GrowingTextEdit* m_name;
    QLineEdit* m_buttonLabel;
    QPlainTextEdit* m_description;
    MacroRequestManager* m_requests;
};
