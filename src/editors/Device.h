// The form of one Modbus TCP Device: its name, host, TCP port and unit
// identifier, each written into the stored Device as it is edited. The host is
// stored as typed; the host check only colours it red.
//
// The form is built for one Device and goes with its selection: the port
// field's delayed commit after a focus loss is dropped with the form, so it
// never reaches another Device.
#pragma once

#include "fields/ValidateNetEndpointResult.h"

#include <QWidget>

#include <cstdint>

namespace DBSchemaV1 {
class DBModelDevice;
}
class HexadecimalTextField;
class QLineEdit;
class Stepper;
class TCPPort;
template <class Record, class Value> class ValueBinding;

class Device : public QWidget {
    Q_OBJECT
public:
    static constexpr std::uint16_t defaultPort = 502;

    explicit Device(DBSchemaV1::DBModelDevice& device, QWidget* parent = nullptr);

    DBSchemaV1::DBModelDevice& device() const { return m_device; }

    // The last host check; the host field is red while it is not valid.
    ValidateNetEndpointResult validModBusEndpoint() const { return m_validModBusEndpoint; }
    // Checks the Device's host as it is stored now.
    void validateEndpoint();

    // The unit-identifier stepper (and Up and Down in the unit field): 255 up
    // gives 0, 0 down gives 255.
    void incrementUnitID();
    void decrementUnitID();

    QLineEdit* nameField() const { return m_name; }
    QLineEdit* hostField() const { return m_host; }
    TCPPort* portField() const { return m_port; }
    HexadecimalTextField* unitField() const { return m_unit; }
    Stepper* unitStepper() const { return m_unitStepper; }

private:
    void stepUnit(std::uint8_t unit);

    DBSchemaV1::DBModelDevice& m_device;
    ValidateNetEndpointResult m_validModBusEndpoint;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_host = nullptr;
    TCPPort* m_port = nullptr;
    HexadecimalTextField* m_unit = nullptr;
    Stepper* m_unitStepper = nullptr;
    ValueBinding<DBSchemaV1::DBModelDevice, std::uint8_t>* m_unitBinding = nullptr;
};
