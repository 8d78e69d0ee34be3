/*
 * Edits the start address and quantity of a Modbus read or multiple write, plus the value matrix
 * for the writes. The view looks up one row of a fixed configuration table, and that row decides
 * which start/quantity property pair of the request it edits, the quantity cap, the texts and the
 * matrix. Field edits are written straight into the request. Property bindings then call sync(),
 * which shows the stored values again, recomputes both fields' limits and resizes the matrix. Only
 * sync() lowers an oversized quantity, and it does so by writing back to the request, which runs
 * sync() once more.
 */
#include "editors/RequestRangeView.h"

#include "editors/PropertyBinding.h"
#include "editors/RequestParameterLimits.h"
#include "editors/ToggleMatrixView.h"
#include "editors/ValueMatrixView.h"
#include "fields/FieldWidth.h"
#include "fields/HexadecimalTextField.h"
#include "fields/QuantityField.h"
#include "model/DBModelRequest.h"
#include "widgets/PlainLabel.h"
#include "widgets/TextStyles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

using DBSchemaV1::DBModelRequest;

// Which matrix follows the two fields: none for the reads, check boxes for coil writes, editable
// numbers for register writes.
enum class RangeMatrix { none, toggles, values };

// One row per view that has a range. The text members are untranslated literals that tr()
// translates where they are shown, and matrixHeading is read only when matrix is not none.
struct RequestRangeView::Configuration {
    RequestParameterView view;
    bool coils; // the coil start and quantity, else the register pair
    int maximum;
    const char* startHint;
    const char* quantityLabel;
    const char* quantityTitle;
    const char* quantityHint;
    RangeMatrix matrix;
    const char* matrixHeading;
};

namespace {

constexpr const char* startingAddressHint = "Select Modbus starting address for this Request";
constexpr const char* startingRegisterHint =
    "Select Modbus starting register address for this Request";
constexpr const char* coilsLabel = "Quantity of coils:";
constexpr const char* coilsTitle = "Coil quantity";
constexpr const char* coilsHint = "Select the quantity of Coils for this Request";
constexpr const char* registersLabel = "Quantity of registers:";
constexpr const char* registersTitle = "Register quantity";

using Limits = RequestParameterLimits;
using Configuration = RequestRangeView::Configuration;

// Exactly six rows, matching the six range views. configurationOf returns references into this
// static table, so a view's m_configuration stays valid for the whole program.
const std::array<Configuration, 6> configurations{{
    {RequestParameterView::readCoilsView, true, Limits::maxReadCoilsPerRequest, startingAddressHint,
     coilsLabel, coilsTitle, coilsHint, RangeMatrix::none, nullptr},
    {RequestParameterView::readDiscreteInputsView, true, Limits::maxDiscreteInputsPerRequest,
     startingAddressHint, "Quantity of inputs:", "Input quantity",
     "Select the quantity of Discrete Inputs for this Request", RangeMatrix::none, nullptr},
    {RequestParameterView::readHoldingRegistersView, false, Limits::maxReadRegistersPerRequest,
     startingRegisterHint, registersLabel, registersTitle,
     "Select the quantity of registers for this Request", RangeMatrix::none, nullptr},
    {RequestParameterView::readInputRegistersView, false, Limits::maxReadRegistersPerRequest,
     startingRegisterHint, registersLabel, registersTitle,
     "Select the quantity of registers for this Request", RangeMatrix::none, nullptr},
    {RequestParameterView::writeMultipleCoilsView, true, Limits::maxWriteCoilsPerRequest,
     startingAddressHint, coilsLabel, coilsTitle, coilsHint, RangeMatrix::toggles,
     "Coil values.  (Tick = 'On', No tick = 'Off')"},
    {RequestParameterView::writeMultipleRegistersView, false, Limits::maxWriteRegistersPerRequest,
     startingAddressHint, registersLabel, registersTitle,
     "Select the quantity of Registers for this Request", RangeMatrix::values, "Register values"},
}};

// Linear search by view. A view without a row fails the assertion in debug builds; otherwise it
// falls back to the first row (read coils), so the returned reference is never dangling.
const Configuration& configurationOf(RequestParameterView view) {
    const auto found = std::find_if(configurations.begin(), configurations.end(),
                                    [view](const Configuration& c) { return c.view == view; });
    Q_ASSERT(found != configurations.end());
    return found != configurations.end() ? *found : configurations.front();
}

// The matrices of the multiple writes.
constexpr MatrixLayout toggleLayout{
    .columnCount = 8, .columnWidth = 40, .columnSpacing = 8, .maxRows = 123, .maxHeight = 300};
constexpr MatrixLayout valueLayout{
    .columnCount = 8, .columnWidth = 56, .columnSpacing = 8, .maxRows = 16, .maxHeight = 300};

constexpr int matrixHeadingSpacing = 15;

// A row of a label, a flexible space and a field; the label names the field
// for screen readers.
void addFieldRow(QVBoxLayout* layout, const QString& text, QWidget* field) {
    QLabel* label = PlainLabel::forField(text, field);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addStretch();
    row->addWidget(field);
    layout->addLayout(row);
}

} // namespace

// The member initialisers call start() and quantity(), which read m_request and m_configuration.
// That works only because both are declared before m_shownStart and m_shownQuantity, so the
// declaration order must be kept.
RequestRangeView::RequestRangeView(DBModelRequest& request, RequestParameterView view,
                                   QWidget* parent)
    : QGroupBox(parent)
    , m_request(&request)
    , m_configuration(configurationOf(view))
    , m_shownStart(start())
    , m_shownQuantity(quantity()) {
    auto* layout = new QVBoxLayout(this);

    m_startField = new HexadecimalTextField(16, m_shownStart);
    m_startField->setTitle(tr("Starting address"));
    m_startField->setAccessibleName(tr("Starting address"));
    m_startField->setAccessibleDescription(tr(m_configuration.startHint));
    m_quantityField = new QuantityField(m_shownQuantity);
    m_quantityField->setPlaceholderText(tr("Required"));
    m_quantityField->setAccessibleName(tr(m_configuration.quantityTitle));
    m_quantityField->setAccessibleDescription(tr(m_configuration.quantityHint));
    // One width for both, so that they line up.
    const int width = std::max({FieldWidth::fitting(m_startField, QStringLiteral("0xFFFF")),
                                FieldWidth::fitting(m_quantityField, QStringLiteral("65535")),
                                FieldWidth::fitting(m_quantityField, tr("Required"))});
    m_startField->setFixedWidth(width);
    m_quantityField->setFixedWidth(width);

    addFieldRow(layout, tr("Start address:"), m_startField);
    addFieldRow(layout, tr(m_configuration.quantityLabel), m_quantityField);
    // addMatrix must run before the bindings below, because they test m_toggleMatrix and
    // m_valueMatrix to decide which matrix binding to create.
    if (m_configuration.matrix != RangeMatrix::none) {
        addMatrix(layout);
    }

    // The field reports a 32-bit value, which is narrowed to the 16-bit start. The field is not
    // updated here: the write changes the property, and its binding runs sync().
    connect(m_startField, &HexadecimalTextField::valueEdited, this,
            [this](std::uint32_t value) { setStart(static_cast<std::uint16_t>(value)); });
    connect(m_quantityField, &QuantityField::valueEdited, this, &RequestRangeView::setQuantity);
    // The range and the matrix's values follow their properties, whoever writes them.
    using P = DBModelRequest::Property;
    const bool coils = m_configuration.coils;
    // Both members of the chosen pair get a binding to sync(), so a new start also recomputes the
    // quantity's limit and a new quantity recomputes the start's limit.
    for (const char* property : {coils ? P::modBusStartAddress : P::modBusRegisterStartAddress,
                                 coils ? P::modBusCoilQuantity : P::modBusRegisterQuantity}) {
        new PropertyBinding(this, &request, property, [this] { sync(); });
    }
    // A change of the stored coil states or register values only repaints the matrix; its size and
    // starting address are still set by sync().
    if (m_toggleMatrix != nullptr) {
        new PropertyBinding(m_toggleMatrix, &request, P::modBusCoilStates,
                            [this] { m_toggleMatrix->valuesChanged(); });
    }
    if (m_valueMatrix != nullptr) {
        new PropertyBinding(m_valueMatrix, &request, P::modBusRegisterValues,
                            [this] { m_valueMatrix->valuesChanged(); });
    }
}

int RequestRangeView::maximum() const {
    return m_configuration.maximum;
}

// Adds a spaced headline and the matrix centred between two stretches, then creates the matrix
// whose kind the configuration names. Each binding reads and writes single elements of the
// request's list, using the element's address as its index.
void RequestRangeView::addMatrix(QVBoxLayout* layout) {
    layout->addSpacing(matrixHeadingSpacing);
    auto* heading = new QLabel(tr(m_configuration.matrixHeading));
    TextStyles::apply(heading, TextStyle::headline);
    layout->addWidget(heading);

    QWidget* matrix = nullptr;
    if (m_configuration.matrix == RangeMatrix::toggles) {
        MatrixBinding<bool> values{
            .value =
                [request = m_request](int element) {
                    return request && request->modBusCoilStates().at(element);
                },
            .setValue =
                [request = m_request](int element, bool on) {
                    if (request) {
                        request->setModBusCoilStatesEntry(static_cast<std::uint16_t>(element), on);
                    }
                },
            .length = static_cast<int>(DBModelRequest::listLength)};
        m_toggleMatrix = new ToggleMatrixView(std::move(values), toggleLayout);
        m_toggleMatrix->setAccessibleName(tr(m_configuration.matrixHeading));
        matrix = m_toggleMatrix;
    } else {
        MatrixBinding<std::uint16_t> values{
            .value = [request = m_request](int element) -> std::uint16_t {
                return request ? request->modBusRegisterValues().at(element) : 0;
            },
            .setValue =
                [request = m_request](int element, std::uint16_t value) {
                    if (request) {
                        request->setModBusRegisterValuesEntry(static_cast<std::uint16_t>(element),
                                                              value);
                    }
                },
            .length = static_cast<int>(DBModelRequest::listLength)};
        m_valueMatrix = new ValueMatrixView(std::move(values), valueLayout);
        m_valueMatrix->setAccessibleName(tr(m_configuration.matrixHeading));
        matrix = m_valueMatrix;
    }
    // Makes the heading the label of the matrix, so the heading text names the matrix.
    heading->setBuddy(matrix);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(matrix);
    row->addStretch();
    layout->addLayout(row);
}

// The coils flag picks the coil start or the register start. Once the request is gone this returns
// 0, so sync() shows 0 rather than reading a deleted object.
std::uint16_t RequestRangeView::start() const {
    if (!m_request) {
        return 0;
    }
    return m_configuration.coils ? m_request->modBusStartAddress()
                                 : m_request->modBusRegisterStartAddress();
}

std::uint16_t RequestRangeView::quantity() const {
    if (!m_request) {
        return 0;
    }
    return m_configuration.coils ? m_request->modBusCoilQuantity()
                                 : m_request->modBusRegisterQuantity();
}

// Like setQuantity, writes the pair the configuration picks and does nothing once the request is
// gone. The property change then reaches sync() through its binding.
void RequestRangeView::setStart(std::uint16_t start) {
    if (!m_request) {
        return;
    }
    if (m_configuration.coils) {
        m_request->setModBusStartAddress(start);
    } else {
        m_request->setModBusRegisterStartAddress(start);
    }
}

void RequestRangeView::setQuantity(std::uint16_t quantity) {
    if (!m_request) {
        return;
    }
    if (m_configuration.coils) {
        m_request->setModBusCoilQuantity(quantity);
    } else {
        m_request->setModBusRegisterQuantity(quantity);
    }
}

// Runs on every change to the start or quantity property. It compares the stored values with those
// last shown, updates the two fields and the matrix, and lowers the quantity only when something
// actually changed.
void RequestRangeView::sync() {
    const std::uint16_t shownStart = start();
    const std::uint16_t shownQuantity = quantity();
    const bool changed = shownStart != m_shownStart || shownQuantity != m_shownQuantity;
    // The shown values are updated before any field is written or the quantity is clamped. The
    // nested sync() that setQuantity triggers therefore compares against these values, not stale
    // ones.
    m_shownStart = shownStart;
    m_shownQuantity = shownQuantity;

    // Each field's limit depends on the other value, so both limits are recomputed on every call,
    // whichever property changed.
    m_startField->setMaximumValue(Limits::maxStartAddress(shownQuantity));
    m_startField->setValue(shownStart);
    m_quantityField->setMaximum(Limits::maxQuantity(shownStart, maximum()));
    m_quantityField->setValue(shownQuantity);
    // The matrix is repositioned to the new start and resized to the new quantity; at most one of
    // the two matrices exists.
    if (m_toggleMatrix) {
        m_toggleMatrix->setStartingLabel(shownStart);
        m_toggleMatrix->setToggleCount(shownQuantity);
    }
    if (m_valueMatrix) {
        m_valueMatrix->setStartingLabel(shownStart);
        m_valueMatrix->setValueCount(shownQuantity);
    }

    if (changed) {
        // A returned value means the quantity is above its limit for this start. Writing it
        // re-enters sync() through the quantity binding, which shows the lowered quantity.
        if (const auto clamped = Limits::clampQuantity(shownStart, shownQuantity, maximum())) {
            setQuantity(*clamped); // shown again through the range's bindings
        }
    }
}
