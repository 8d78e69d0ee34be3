#pragma once

#include "editors/RequestParameterView.h"

#include <QGroupBox>
#include <QPointer>

#include <cstdint>

class HexadecimalTextField;
class QVBoxLayout;
class QuantityField;
class ToggleMatrixView;
class ValueMatrixView;
namespace DBSchemaV1 {
class DBModelRequest;
}

// The parameter view of the reads (codes 1 to 4) and the multiple writes (15
// and 16): a start address and a quantity, and for the writes the matrix of
// the values they send. Codes 1, 2 and 15 edit the Request's coil start and
// quantity, codes 3, 4 and 16 its register pair, so both survive a change of
// the Function within the group.
//
// The fields keep start + quantity within the 65,536 addresses: the start
// field takes at most 65536 - quantity, the quantity field at most the
// smaller of 65536 - start and the code's maximum. When either changes while
// the view is shown (never on opening), a quantity above that limit is
// lowered to it; that happens after the Function changed to a code of the same
// group with a smaller maximum (2000 coils to 1968, 125 registers to 123).
class RequestRangeView final : public QGroupBox {
    Q_OBJECT
public:
    // One of the six views with a start address and a quantity.
    RequestRangeView(DBSchemaV1::DBModelRequest& request, RequestParameterView view,
                     QWidget* parent = nullptr);

    // The view's per-request maximum of the quantity.
    int maximum() const;

    HexadecimalTextField* startField() const { return m_startField; }
    QuantityField* quantityField() const { return m_quantityField; }
    // The matrix of a multiple write, else nullptr.
    ToggleMatrixView* toggleMatrix() const { return m_toggleMatrix; }
    ValueMatrixView* valueMatrix() const { return m_valueMatrix; }

    struct Configuration;

private:
    std::uint16_t start() const;
    std::uint16_t quantity() const;
    void setStart(std::uint16_t start);
    void setQuantity(std::uint16_t quantity);
    void addMatrix(QVBoxLayout* layout);
    // Shows the start and quantity stored and, when either changed since
    // last shown, lowers a quantity above its limit.
    void sync();

    QPointer<DBSchemaV1::DBModelRequest> m_request;
    const Configuration& m_configuration;
    HexadecimalTextField* m_startField = nullptr;
    QuantityField* m_quantityField = nullptr;
    ToggleMatrixView* m_toggleMatrix = nullptr;
    ValueMatrixView* m_valueMatrix = nullptr;
    std::uint16_t m_shownStart = 0;
    std::uint16_t m_shownQuantity = 0;
};
