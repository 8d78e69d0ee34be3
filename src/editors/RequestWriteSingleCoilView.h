#pragma once

#include <QGroupBox>

class HexadecimalTextField;
class QCheckBox;
namespace DBSchemaV1 {
class DBModelRequest;
}

// The parameter view of Write Single Coil (code 5): the coil's address, any
// from 0x0000 to 0xFFFF, and the state to send.
class RequestWriteSingleCoilView final : public QGroupBox {
    Q_OBJECT
public:
    explicit RequestWriteSingleCoilView(DBSchemaV1::DBModelRequest& request,
                                        QWidget* parent = nullptr);

    HexadecimalTextField* addressField() const { return m_addressField; }
    QCheckBox* stateSwitch() const { return m_stateSwitch; }

private:
    HexadecimalTextField* m_addressField;
    QCheckBox* m_stateSwitch;
};
