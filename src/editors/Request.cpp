/*
 * Lays the form out once in the constructor, then ties each control to one Request property
 * through bindChecked, bindText, bindValue or bindPicker, which show the stored value and write
 * the user's edits back. A DBQueryModel that matches only this Request and follows the paths from
 * formDependencies() feeds a StoreFollower that calls refresh() on each change to them. refresh()
 * reads the Request and its Function to set the labels and which sections show. It then hands the
 * function code to showParameterView(), which swaps the parameter widget only when its kind
 * changes. The section builders run before the bindings and before refresh(), which all use the
 * widgets they create.
 */
#include "editors/Request.h"

#include "editors/EntityPicker.h"
#include "editors/NameOrder.h"
#include "editors/PropertyBinding.h"
#include "editors/RequestRangeView.h"
#include "editors/RequestWriteSingleCoilView.h"
#include "editors/RequestWriteSingleRegisterView.h"
#include "fields/OneLineText.h"
#include "model/DBModelContext.h"
#include "model/DBModelDevice.h"
#include "model/DBModelFunction.h"
#include "model/DBModelRequest.h"
#include "model/DBQueryModel.h"
#include "widgets/DisplayText.h"
#include "widgets/FormSection.h"
#include "widgets/PlainLabel.h"
#include "widgets/ReadRefreshInterval.h"
#include "widgets/StoreFollower.h"
#include "widgets/TextStyles.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>

using DBSchemaV1::DBModelDevice;
using DBSchemaV1::DBModelFunction;
using DBSchemaV1::DBModelRequest;

namespace {

QLabel* heading(const QString& text) {
    return FormSection::heading(text, TextStyles::font(TextStyle::headline));
}

// A label for text from the store: plain, wrapped.
QLabel* storedTextLabel() {
    auto* label = PlainLabel::create();
    label->setWordWrap(true);
    return label;
}

// A row of a label, a flexible space and then the given widgets.
QHBoxLayout* pickerRow(const QString& text, QWidget* picker, QWidget* beforePicker = nullptr) {
    QLabel* label = PlainLabel::forField(text, picker);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    // The stretch pushes the label to the leading edge and the controls to the trailing edge of
    // the row.
    row->addStretch();
    // The Function row passes its ID label here, so the code shows just left of the picker.
    if (beforePicker != nullptr) {
        row->addWidget(beforePicker);
    }
    row->addWidget(picker);
    return row;
}

// A picker bound to a to-one relationship: it shows the related record and
// writes the record the user picks.
template <class Target>
void bindPicker(EntityPicker* picker, DBModelRequest& request, const char* property,
                Target* (DBModelRequest::*getter)() const,
                void (DBModelRequest::*setter)(Target*)) {
    // The lambda shows a stored value in the picker; the returned binding is what writes, and it
    // is also the connection's context, so picks stop being written once it is destroyed.
    auto* binding =
        bindValue(picker, request, property, getter, setter,
                  [picker](Target* const& target) { picker->setSelectedEntity(target); });
    QObject::connect(picker, &EntityPicker::entityPicked, binding, [binding](DBEntity* picked) {
        // The static_cast assumes the picker offers only Target records, as each picker here is
        // built over a query of its own type.
        binding->setValue(static_cast<Target*>(picked));
    });
}

// What the form shows: the Request's own properties (but its lists of
// values, which belong to the parameter views, and its Macro steps and panel
// items) and every property of its Function.
DBQueryDependencies formDependencies() {
    using R = DBModelRequest::Property;
    using F = DBModelFunction::Property;
    QList<QByteArray> paths;
    for (const char* property : R::all) {
        // Leaving these four out means edits made through the parameter views, or to the Macro
        // steps and panel items, do not trigger refresh().
        if (property != R::modBusCoilStates && property != R::modBusRegisterValues &&
            property != R::macrosRequests && property != R::panelItems) {
            paths.append(property);
        }
    }
    for (const char* property : F::all) {
        if (property != F::requests) {
            // dbPath follows the function relationship, so a change to the Function's name, code
            // or texts refreshes the form, as does picking a different Function.
            paths.append(dbPath(R::function, property));
        }
    }
    return DBQueryDependencies(std::move(paths));
}

} // namespace

Request::Request(DBModelContext& context, DBModelRequest& request, QWidget* parent)
    : QWidget(parent)
    , m_request(&request) {
    auto* layout = new QVBoxLayout(this);
    // The manager's detail column gives the margins.
    layout->setContentsMargins(0, 0, 0, 0);

    m_enableSwitch = new QCheckBox(tr("Enable"));
    m_enableSwitch->setAccessibleName(tr("Toggle Enable/Disable"));
    m_enableSwitch->setAccessibleDescription(tr("Toggle to enable/disable this Modbus request"));
    auto* enableRow = new QHBoxLayout;
    // The stretch puts the Enable switch at the trailing edge.
    enableRow->addStretch();
    enableRow->addWidget(m_enableSwitch);
    layout->addLayout(enableRow);

    layout->addSpacing(5);
    m_nameField = new QLineEdit;
    m_nameField->setPlaceholderText(tr("Required"));
    m_nameField->setAccessibleName(tr("Name"));
    m_nameField->setAccessibleDescription(tr("Enter the name of this Modbus Request"));
    m_shortNameField = new QLineEdit;
    m_shortNameField->setPlaceholderText(tr("Required"));
    m_shortNameField->setAccessibleName(tr("label"));
    m_shortNameField->setAccessibleDescription(
        tr("Enter the button label used for this Modbus Request"));
    OneLineText::apply(m_nameField);
    OneLineText::apply(m_shortNameField);
    auto* names = new QFormLayout;
    // AllNonFixedFieldsGrow lets both name fields take the full width rather than their size hint.
    names->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    names->addRow(tr("Name:"), m_nameField);
    names->addRow(tr("Button label:"), m_shortNameField);
    layout->addLayout(names);

    layout->addSpacing(10);
    layout->addWidget(heading(tr("Modbus TCP")));
    layout->addWidget(makeModbusTCPSection(context));

    // Kept as a member so refresh() can hide the whole section, heading included, for a Function
    // that is not a read.
    m_miscellaneous = makeMiscellaneousSection();
    layout->addWidget(m_miscellaneous);

    layout->addSpacing(20);
    layout->addWidget(heading(tr("Modbus TCP Function parameters")));
    // Left empty here; showParameterView() adds the function's view to it, and the old view leaves
    // it when deleted.
    m_parameterSection = new QVBoxLayout;
    layout->addLayout(m_parameterSection);

    layout->addSpacing(5);
    m_usage = storedTextLabel();
    m_usage->setObjectName(QStringLiteral("usage"));
    layout->addWidget(m_usage);
    layout->addStretch();

    // Bound only now, after every control exists; the two section builders bind their own
    // controls.
    bindChecked(m_enableSwitch, request, DBModelRequest::Property::enabled,
                &DBModelRequest::enabled, &DBModelRequest::setEnabled);
    bindText(m_nameField, request, DBModelRequest::Property::name, &DBModelRequest::name,
             &DBModelRequest::setName);
    bindText(m_shortNameField, request, DBModelRequest::Property::shortName,
             &DBModelRequest::shortName, &DBModelRequest::setShortName);
    // Edits made elsewhere show at once, as the bound controls show theirs.
    m_followed = DBQueryModel::create<DBModelRequest>(context,
                                                      {.predicate =
                                                           [&request](const DBModelRequest& r) {
                                                               // Matched by address, so the query holds this
                                                               // Request alone and reports only on the paths
                                                               // formDependencies() lists.
                                                               return &r == &request;
                                                           }},
                                                      {}, formDependencies());
    (new StoreFollower(
         this, [this] { refresh(); }, StoreFollower::Timing::now))
        ->follow(*m_followed);
    // This first call builds the first parameter view, since m_parameterViewBuilt is still false,
    // and sets the Function labels.
    refresh();
}

// Defined here rather than in the header, so the unique_ptr destroys a DBQueryModel whose type is
// complete in this file.
Request::~Request() = default;

QWidget* Request::makeModbusTCPSection(DBModelContext& context) {
    m_devicePicker =
        new EntityPicker(NameOrder::liveList<DBModelDevice>(context), tr("Choose a Modbus Device"));
    m_devicePicker->setAccessibleName(tr("Device"));
    m_devicePicker->setAccessibleDescription(tr("Choose a Modbus Device"));

    // Only Functions flagged modBusQuillonSupported are offered, ordered by function code and
    // labelled by the display text of their name; the last list names the properties the query
    // follows for those three uses.
    auto functions = DBQueryModel::create<DBModelFunction>(
        context,
        {.predicate = [](const DBModelFunction& f) { return f.modBusQuillonSupported(); },
         .sortBy = {dbSortBy(&DBModelFunction::modBusFunctionValue)},
         .fetchLimit = {}},
        [](const DBModelFunction& function) { return QVariant(DisplayText::of(function.name())); },
        {DBModelFunction::Property::modBusQuillonSupported,
         DBModelFunction::Property::modBusFunctionValue, DBModelFunction::Property::name});
    m_functionPicker = new EntityPicker(std::move(functions), tr("Choose a Modbus Function"));
    m_functionPicker->setAccessibleName(tr("Function"));
    m_functionPicker->setAccessibleDescription(tr("Choose a Modbus Function"));

    // The ID label is filled and shown by refresh() only while a Function is set.
    m_functionID = new QLabel;
    m_functionID->setObjectName(QStringLiteral("functionID"));
    m_purpose = storedTextLabel();
    m_purpose->setObjectName(QStringLiteral("purpose"));

    // FormSection::box() gives a box widget and the layout its rows go into.
    const auto [box, rows] = FormSection::box();
    rows->addLayout(pickerRow(tr("Device:"), m_devicePicker));
    rows->addLayout(pickerRow(tr("Function:"), m_functionPicker, m_functionID));
    rows->addSpacing(5);
    rows->addWidget(m_purpose);

    bindPicker(m_devicePicker, *m_request, DBModelRequest::Property::device,
               &DBModelRequest::device, &DBModelRequest::setDevice);
    bindPicker(m_functionPicker, *m_request, DBModelRequest::Property::function,
               &DBModelRequest::function, &DBModelRequest::setFunction);
    return box;
}

QWidget* Request::makeMiscellaneousSection() {
    m_refreshSwitch = new QCheckBox;
    m_refreshSwitch->setAccessibleName(tr("Enable automatic refresh"));
    m_refreshSwitch->setAccessibleDescription(
        tr("Select to enable automatic refresh of Modbus request"));

    m_periodPicker = new QComboBox;
    m_periodPicker->setAccessibleName(tr("Period"));
    m_periodPicker->setAccessibleDescription(tr("Choose the refresh period in seconds"));
    // Each interval's raw value in seconds is the item's data, which findData and itemData below
    // look up.
    for (const ReadRefreshInterval interval : ReadRefreshIntervals::all) {
        m_periodPicker->addItem(ReadRefreshIntervals::label(interval),
                                ReadRefreshIntervals::rawValue(interval));
    }

    const auto [box, rows] = FormSection::box();
    rows->addLayout(pickerRow(tr("Enable automatic refresh:"), m_refreshSwitch));
    // Wrapped in a widget so refresh() can enable or disable the label and picker as one.
    m_periodRow = new QWidget;
    auto* periodRow = pickerRow(tr("Period:"), m_periodPicker);
    // Zero margins keep the wrapped row aligned with the unwrapped rows of the box.
    periodRow->setContentsMargins(0, 0, 0, 0);
    m_periodRow->setLayout(periodRow);
    rows->addWidget(m_periodRow);

    auto* section = new QWidget;
    section->setObjectName(QStringLiteral("miscellaneous"));
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addSpacing(10);
    layout->addWidget(heading(tr("Miscellaneous")));
    layout->addWidget(box);

    bindChecked(m_refreshSwitch, *m_request, DBModelRequest::Property::automaticRefreshEnabled,
                &DBModelRequest::automaticRefreshEnabled,
                &DBModelRequest::setAutomaticRefreshEnabled);
    auto* period = bindValue(
        m_periodPicker, *m_request, DBModelRequest::Property::readRefreshIntervalSeconds,
        &DBModelRequest::readRefreshIntervalSeconds, &DBModelRequest::setReadRefreshIntervalSeconds,
        [picker = m_periodPicker](const std::int64_t& seconds) {
            // A period that is none of the nine shows no entry.
            const bool known = ReadRefreshIntervals::fromRawValue(seconds).has_value();
            // For example a stored value outside ReadRefreshIntervals gives index -1, a blank
            // picker, rather than a wrong entry; a known value is found by its int item data.
            picker->setCurrentIndex(known ? picker->findData(static_cast<int>(seconds)) : -1);
        });
    // activated fires only on a user's choice, not on the setCurrentIndex above, so showing a
    // stored period never writes it back.
    connect(m_periodPicker, &QComboBox::activated, period,
            [picker = m_periodPicker, period](int index) {
                if (index >= 0) {
                    period->setValue(picker->itemData(index).toLongLong());
                }
            });
    return section;
}

DBModelRequest* Request::request() const {
    return m_request;
}

RequestParameterView Request::parameterView(const DBModelFunction* function) {
    // Without a Function the not-supported notice shows, the same as for an unknown code.
    if (function == nullptr) {
        return RequestParameterView::notSupportedView;
    }
    // For example code 16 gives writeMultipleRegistersView, which showParameterView() builds as a
    // RequestRangeView; code 43 gives none, which builds no widget.
    switch (function->modBusFunctionValue()) {
    case 1:
        return RequestParameterView::readCoilsView;
    case 2:
        return RequestParameterView::readDiscreteInputsView;
    case 3:
        return RequestParameterView::readHoldingRegistersView;
    case 4:
        return RequestParameterView::readInputRegistersView;
    case 5:
        return RequestParameterView::writeSingleCoilView;
    case 6:
        return RequestParameterView::writeSingleRegisterView;
    case 15:
        return RequestParameterView::writeMultipleCoilsView;
    case 16:
        return RequestParameterView::writeMultipleRegistersView;
    case 43:
        return RequestParameterView::none;
    default:
        return RequestParameterView::notSupportedView;
    }
}

void Request::refresh() {
    // m_request is a QPointer and is null once the Request object is deleted; then the form is
    // left as it is.
    if (!m_request) {
        return;
    }
    const DBModelRequest& request = *m_request;
    const DBModelFunction* function = request.function();
    const bool isRead = request.hasReadFunction();

    m_functionID->setVisible(function != nullptr);
    m_purpose->setVisible(function != nullptr);
    m_usage->setVisible(function != nullptr);
    if (function != nullptr) {
        // For example code 16 shows as "ID: 0x10" and code 5 as "ID: 0x05".
        m_functionID->setText(QString::asprintf("ID: 0x%02X", function->modBusFunctionValue()));
        m_purpose->setText(tr("Purpose: ") + DisplayText::of(function->descriptionText()));
        m_usage->setText(tr("Usage: ") + DisplayText::of(function->usageDescription()));
    }

    m_miscellaneous->setVisible(isRead);
    // The period is editable only while automatic refresh is on; toggling the switch writes
    // automaticRefreshEnabled, which the followed query reports, so this line runs again.
    m_periodRow->setEnabled(isRead && request.automaticRefreshEnabled());

    showParameterView(parameterView(function));
}

void Request::showParameterView(RequestParameterView view) {
    // The flag makes the first call build a view even when the kind equals the initial
    // notSupportedView; an unchanged kind afterwards keeps the existing view and its state.
    if (m_shownView == view && m_parameterViewBuilt) {
        return;
    }
    // The old view is taken out first and deleted only after the new one is in the section.
    QWidget* replaced = std::exchange(m_parameterView, nullptr);
    m_shownView = view;
    m_parameterViewBuilt = true;
    switch (view) {
    // Leaves m_parameterView null, so nothing is added.
    case RequestParameterView::none:
        break;
    case RequestParameterView::notSupportedView: {
        auto* text = new QLabel(tr("Selected Modbus TCP Function is not yet supported"));
        m_parameterView = text;
        break;
    }
    case RequestParameterView::writeSingleCoilView:
        m_parameterView = new RequestWriteSingleCoilView(*m_request);
        break;
    case RequestParameterView::writeSingleRegisterView:
        m_parameterView = new RequestWriteSingleRegisterView(*m_request);
        break;
    // The remaining kinds, the reads and the multiple writes, share RequestRangeView, which is
    // told the kind.
    default:
        m_parameterView = new RequestRangeView(*m_request, view);
        break;
    }
    if (m_parameterView != nullptr) {
        m_parameterSection->addWidget(m_parameterView);
    }
    // Deleted now, not later: a view left behind would go on editing the
    // Request.
    delete replaced;
}
