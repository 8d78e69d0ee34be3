#pragma once

#include <QGroupBox>

class HexadecimalTextField;
namespace DBSchemaV1 {
class DBModelRequest;
}

// The parameter view of Write Single Register (code 6): the register's
// address and the value to write, each any from 0x0000 to 0xFFFF.
class RequestWriteSingleRegisterView final : public QGroupBox {
    Q_OBJECT
public:
    explicit RequestWriteSingleRegisterView(DBSchemaV1::DBModelRequest& request,
                                            QWidget* parent = nullptr);

    HexadecimalTextField* addressField() const { return m_addressField; }
    HexadecimalTextField* valueField() const { return m_valueField; }

private:
    HexadecimalTextField* m_addressField;
    HexadecimalTextField* m_valueField;
};
