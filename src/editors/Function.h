// The form of one Modbus Function. Its fields take input only while the
// Function is user-editable (no seeded Function is): otherwise they are
// read-only and out of the Tab order, and look the same.
#pragma once

#include <QWidget>

namespace DBSchemaV1 {
class DBModelFunction;
}
class FunctionCodeField;
class GrowingTextEdit;
class QLineEdit;

class Function : public QWidget {
    Q_OBJECT
public:
    explicit Function(DBSchemaV1::DBModelFunction& function, QWidget* parent = nullptr);

    DBSchemaV1::DBModelFunction& function() const { return m_function; }

private:
    void setEditable(bool editable);

    DBSchemaV1::DBModelFunction& m_function;
    QLineEdit* m_name = nullptr;
    FunctionCodeField* m_code = nullptr;
    QLineEdit* m_requestType = nullptr;
    GrowingTextEdit* m_description = nullptr;
    GrowingTextEdit* m_usage = nullptr;
};
