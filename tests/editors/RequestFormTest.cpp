/*
 * Drives the request form on a RequestFormStore through the ShownRequestForm helpers and checks
 * what it shows and what it writes back to the request. The fixture's watchWrites records the
 * property name of every propertyChanged a request emits into writes. It connects through watcher,
 * so the connection ends with the fixture. Several tests expect writes to stay empty when the form
 * only shows values. The tests cover the device and function pickers, the function's labels, the
 * parameter view and refresh section shown for each code, the refresh period, accessible names and
 * hints, and deleting a form mid-edit.
 */
#include "editors/EntityPicker.h"
#include "editors/RequestRangeView.h"
#include "model/DBQueryModel.h"

#include "RequestFormTestSupport.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>

#include <vector>

using DBSchemaV1::DBModelRequest;

namespace {

class RequestFormTest : public ::testing::Test {
protected:
    // Every property the form or its views wrote, in order.
    void watchWrites(DBModelRequest* request) {
        // watcher is the connection context, so the lambda capturing this is disconnected when the
        // fixture is destroyed.
        QObject::connect(request, &DBModelRequest::propertyChanged, &watcher,
                         [this](const char* property) { writes.emplace_back(property); });
    }

    RequestFormStore store;
    QObject watcher;
    std::vector<std::string> writes;
};

TEST_F(RequestFormTest, ANewRequestKeepsNoDeviceAndNoFunction) {
    store.device("PLC B");
    store.device("PLC A");
    auto* request = store.newRequest();
    watchWrites(request);
    ShownRequestForm shown(store.context(), *request);

    EntityPicker* devices = shown.form->devicePicker();
    EntityPicker* functions = shown.form->functionPicker();
    // Devices are listed by name, so PLC A comes first though created second; index -1 means none
    // is chosen.
    EXPECT_EQ(devices->count(), 2);
    EXPECT_EQ(devices->itemText(0), "PLC A");
    EXPECT_EQ(devices->currentIndex(), -1);
    // Nine functions are offered; with none chosen, the ID, purpose and usage labels and the
    // refresh section are hidden, and the parameter area shows the not-supported label.
    EXPECT_EQ(functions->count(), 9);
    EXPECT_EQ(functions->currentIndex(), -1);
    EXPECT_FALSE(shown.shows(shown.label("functionID")));
    EXPECT_FALSE(shown.shows(shown.label("purpose")));
    EXPECT_FALSE(shown.shows(shown.label("usage")));
    EXPECT_FALSE(shown.showsMiscellaneous());
    EXPECT_EQ(shown.form->shownParameterView(), RequestParameterView::notSupportedView);
    auto* notSupported = qobject_cast<QLabel*>(shown.form->parameterViewWidget());
    ASSERT_NE(notSupported, nullptr);
    EXPECT_EQ(notSupported->text(), "Selected Modbus TCP Function is not yet supported");

    // A Device added meanwhile is offered, not chosen.
    store.device("PLC C");
    // The picker follows the store: the new device is listed, the selection stays empty and the
    // request is not written.
    EXPECT_EQ(devices->count(), 3);
    EXPECT_EQ(devices->currentIndex(), -1);
    EXPECT_EQ(request->device(), nullptr);
    EXPECT_TRUE(writes.empty());
}

TEST_F(RequestFormTest, OpeningTheFormWritesNothing) {
    auto* device = store.device("PLC");
    // Each of the nine codes in turn, with a device, refresh on and a coil quantity over the
    // maximum.
    for (const std::uint8_t code : {1, 2, 3, 4, 5, 6, 15, 16, 43}) {
        auto* request = store.request(code, [device](DBModelRequest& r) {
            r.setDevice(device);
            r.setModBusCoilQuantity(2000); // above the maximum of code 15: kept
            r.setAutomaticRefreshEnabled(true);
        });
        writes.clear();
        watchWrites(request);
        {
            ShownRequestForm shown(store.context(), *request);
            runEventsFor(std::chrono::milliseconds(50));
        }
        // The streamed part is evaluated only on failure, when writes is non-empty, and names the
        // first property written.
        EXPECT_TRUE(writes.empty()) << "code " << int(code) << ": " << writes.front();
        // The form must neither clamp nor rewrite the stored 2000.
        EXPECT_EQ(request->modBusCoilQuantity(), 2000);
    }
}

TEST_F(RequestFormTest, PickingWritesTheChosenRecords) {
    auto* plcA = store.device("PLC A");
    store.device("PLC B");
    auto* request = store.newRequest();
    ShownRequestForm shown(store.context(), *request);

    pick(shown.form->devicePicker(), "PLC A");
    // Picked by visible text, as a user would; the Write Multiple Coils entry is the function with
    // code 15.
    pick(shown.form->functionPicker(), "Write Multiple Coils");

    EXPECT_EQ(request->device(), plcA);
    EXPECT_EQ(request->function(), store.function(15));
    // The ID shows as two hex digits: 15 becomes 0x0F.
    EXPECT_EQ(shown.label("functionID")->text(), "ID: 0x0F");
    EXPECT_TRUE(shown.shows(shown.label("functionID")));
    EXPECT_FALSE(shown.showsMiscellaneous());
    EXPECT_EQ(shown.label("purpose")->text(), "Purpose: " + store.function(15)->descriptionText());
    EXPECT_EQ(shown.label("usage")->text(), "Usage: " + store.function(15)->usageDescription());
    // A write-coils function gets a range view holding a toggle matrix.
    ASSERT_NE(qobject_cast<RequestRangeView*>(shown.form->parameterViewWidget()), nullptr);
    EXPECT_NE(qobject_cast<RequestRangeView*>(shown.form->parameterViewWidget())->toggleMatrix(),
              nullptr);
}

TEST_F(RequestFormTest, ReadDeviceIdentificationHasRefreshButNoParameters) {
    auto* request = store.newRequest();
    ShownRequestForm shown(store.context(), *request);
    pick(shown.form->functionPicker(), "Read Device Identification");

    // Code 0x2B shows the refresh section but no parameter widget at all, unlike the not-supported
    // label of a blank request.
    EXPECT_EQ(shown.label("functionID")->text(), "ID: 0x2B");
    EXPECT_TRUE(shown.showsMiscellaneous());
    EXPECT_EQ(shown.form->shownParameterView(), RequestParameterView::none);
    EXPECT_EQ(shown.form->parameterViewWidget(), nullptr);
}

TEST_F(RequestFormTest, AWriteFunctionKeepsTheRefreshSettings) {
    // Starts from a read function with refresh on every 10 seconds.
    auto* request = store.request(3, [](DBModelRequest& r) {
        r.setAutomaticRefreshEnabled(true);
        r.setReadRefreshIntervalSeconds(10);
    });
    ShownRequestForm shown(store.context(), *request);
    EXPECT_EQ(shown.form->periodPicker()->currentText(), "10 seconds");

    // Switching to a write hides the refresh section; switching back must find the same settings,
    // so hiding them must not write to the request.
    pick(shown.form->functionPicker(), "Write Multiple Registers");
    EXPECT_FALSE(shown.showsMiscellaneous());
    pick(shown.form->functionPicker(), "Read Holding Registers");

    EXPECT_TRUE(shown.showsMiscellaneous());
    EXPECT_TRUE(request->automaticRefreshEnabled());
    EXPECT_EQ(request->readRefreshIntervalSeconds(), 10);
    EXPECT_TRUE(shown.control<QCheckBox>("Enable automatic refresh")->isChecked());
    EXPECT_EQ(shown.form->periodPicker()->currentText(), "10 seconds");
}

TEST_F(RequestFormTest, ThePeriodIsChosenOnlyWhileRefreshIsOn) {
    auto* request = store.request(1);
    ShownRequestForm shown(store.context(), *request);
    QComboBox* period = shown.form->periodPicker();
    // isEnabledTo checks the picker's enabled state only up to the form.
    EXPECT_FALSE(period->isEnabledTo(shown.form));
    // With no interval set, the picker shows 5 seconds.
    EXPECT_EQ(period->currentText(), "5 seconds");

    shown.control<QCheckBox>("Enable automatic refresh")->click();
    EXPECT_TRUE(request->automaticRefreshEnabled());
    EXPECT_TRUE(period->isEnabledTo(shown.form));
    pick(period, "2 minutes");
    // The 2 minutes entry writes 120 seconds.
    EXPECT_EQ(request->readRefreshIntervalSeconds(), 120);

    shown.control<QCheckBox>("Enable automatic refresh")->click();
    // Turning refresh off disables the period but keeps its value of 120.
    EXPECT_FALSE(period->isEnabledTo(shown.form));
    EXPECT_EQ(request->readRefreshIntervalSeconds(), 120);
}

TEST_F(RequestFormTest, APeriodOfNoneOfTheNineShowsNoSelection) {
    // 7 matches none of the nine entries, so the picker shows no selection, neither snaps to an
    // entry nor writes.
    auto* request = store.request(4, [](DBModelRequest& r) { r.setReadRefreshIntervalSeconds(7); });
    watchWrites(request);
    ShownRequestForm shown(store.context(), *request);
    EXPECT_EQ(shown.form->periodPicker()->count(), 9);
    EXPECT_EQ(shown.form->periodPicker()->currentIndex(), -1);
    EXPECT_EQ(request->readRefreshIntervalSeconds(), 7);
    EXPECT_TRUE(writes.empty());
}

TEST_F(RequestFormTest, ADeviceRenamedElsewhereKeepsItsSelection) {
    auto* alpha = store.device("Alpha");
    store.device("Beta");
    auto* request = store.request(1, [alpha](DBModelRequest& r) { r.setDevice(alpha); });
    ShownRequestForm shown(store.context(), *request);
    EntityPicker* devices = shown.form->devicePicker();
    EXPECT_EQ(devices->currentText(), "Alpha");

    alpha->setName("Zeta"); // sorts after Beta now
    EXPECT_EQ(devices->itemText(1), "Zeta");
    // The picker re-sorts and the renamed device, now at index 1, stays current without the
    // request's device being written.
    EXPECT_EQ(devices->currentIndex(), 1);
    EXPECT_EQ(devices->currentText(), "Zeta");
    EXPECT_EQ(request->device(), alpha);
}

TEST_F(RequestFormTest, OnlyAFunctionTypedExactlyReadHasRefresh) {
    // A code 1 function created with lower-case read: the parameter view still follows the code,
    // but the refresh section stays hidden.
    auto* lowerCase = store.context().create<DBSchemaV1::DBModelFunction>(
        true, false, QStringLiteral("Odd read"), std::uint8_t{1}, QStringLiteral("read"),
        QStringLiteral("Described"), QStringLiteral("Used"));
    auto* request = store.newRequest();
    request->setFunction(lowerCase);
    ShownRequestForm shown(store.context(), *request);
    EXPECT_FALSE(shown.showsMiscellaneous());
    EXPECT_EQ(shown.form->shownParameterView(), RequestParameterView::readCoilsView);
}

TEST_F(RequestFormTest, TheFunctionsTextsFollowItsEdits) {
    auto* request = store.request(6);
    ShownRequestForm shown(store.context(), *request);
    // Markup in the description is shown literally, because the label uses plain text format.
    store.function(6)->setDescriptionText(QStringLiteral("<b>Changed</b>"));
    EXPECT_EQ(shown.label("purpose")->text(), "Purpose: <b>Changed</b>");
    EXPECT_EQ(shown.label("purpose")->textFormat(), Qt::PlainText);
}

TEST_F(RequestFormTest, AFormDeletedWhileAFieldIsBeingEditedWritesNothingMore) {
    auto* request = store.request(16, [](DBModelRequest& r) { r.setModBusRegisterQuantity(4); });
    ShownRequestForm shown(store.context(), *request);
    // Typing 9 into the cleared field without Return leaves an edit that is not yet committed.
    auto* quantity = shown.control<QuantityField>("Register quantity");
    quantity->setFocus();
    clearField(quantity);
    QTest::keyClicks(quantity, "9");
    // Watching starts after the edit, so only writes caused by deleting the form are counted.
    watchWrites(request);

    delete shown.form; // as the manager does when the selection changes

    // The pending 9 is dropped with the form, and the quantity stays 4.
    EXPECT_TRUE(writes.empty());
    EXPECT_EQ(request->modBusRegisterQuantity(), 4);
}

// A control's accessible name and the hint it must carry as its accessible description.
struct Named {
    const char* name;
    const char* hint;
};

TEST_F(RequestFormTest, EveryControlCarriesItsNameAndHint) {
    // Controls per function code; one name can carry different hints under different codes, as
    // Starting address does for codes 1, 4 and 16.
    const std::vector<std::pair<std::uint8_t, std::vector<Named>>> cases{
        {1,
         {{"Toggle Enable/Disable", "Toggle to enable/disable this Modbus request"},
          {"Name", "Enter the name of this Modbus Request"},
          {"label", "Enter the button label used for this Modbus Request"},
          {"Enable automatic refresh", "Select to enable automatic refresh of Modbus request"},
          {"Starting address", "Select Modbus starting address for this Request"},
          {"Coil quantity", "Select the quantity of Coils for this Request"}}},
        {2, {{"Input quantity", "Select the quantity of Discrete Inputs for this Request"}}},
        {4,
         {{"Starting address", "Select Modbus starting register address for this Request"},
          {"Register quantity", "Select the quantity of registers for this Request"}}},
        {5,
         {{"Coil address", "Select Modbus address for this Request"},
          {"Toggle Off/On", "Toggle to send Off/On to selected Address"}}},
        {6,
         {{"Register address", "Select Modbus register address for this Request"},
          {"Register value", "Enter Modbus register value for this Request"}}},
        {16,
         {{"Starting address", "Select Modbus starting address for this Request"},
          {"Register quantity", "Select the quantity of Registers for this Request"}}},
    };
    for (const auto& [code, controls] : cases) {
        ShownRequestForm shown(store.context(), *store.request(code));
        for (const Named& control : controls) {
            QWidget* widget = shown.control(QString::fromUtf8(control.name));
            // A missing control stops the test at once, naming the code and control.
            ASSERT_NE(widget, nullptr) << int(code) << ": " << control.name;
            EXPECT_EQ(widget->accessibleDescription(), control.hint) << control.name;
        }
    }
}

TEST_F(RequestFormTest, PickersAreNamedByTheirRowsLabel) {
    // Screen readers on Linux read a combo box by its current text, so the
    // row's label must name it.
    ShownRequestForm shown(store.context(), *store.request(3));
    struct Picker {
        QWidget* picker;
        QString label;
        QString hint;
    };
    for (const Picker& p :
         {Picker{shown.form->devicePicker(), "Device:", "Choose a Modbus Device"},
          Picker{shown.form->functionPicker(), "Function:", "Choose a Modbus Function"},
          Picker{shown.form->periodPicker(), "Period:", "Choose the refresh period in seconds"}}) {
        // Each picker must have exactly one Label relation, named by its row's label text, and
        // must carry its hint as its own description.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(p.picker);
        ASSERT_NE(face, nullptr);
        const auto labels = face->relations(QAccessible::Label);
        ASSERT_EQ(labels.size(), 1) << p.label.toStdString();
        EXPECT_EQ(labels.first().first->text(QAccessible::Name), p.label);
        EXPECT_EQ(face->text(QAccessible::Description), p.hint);
    }
}

TEST_F(RequestFormTest, SwitchAndNamesWriteAsTyped) {
    auto* request = store.newRequest();
    ShownRequestForm shown(store.context(), *request);
    auto* name = shown.control<QLineEdit>("Name");
    auto* label = shown.control<QLineEdit>("label");
    ASSERT_NE(name, nullptr);
    ASSERT_NE(label, nullptr);
    // An empty name shows the Required placeholder.
    EXPECT_EQ(name->placeholderText(), "Required");

    typeAndReturn(name, "Pump");
    clearField(label);
    EXPECT_EQ(request->name(), "Pump");
    EXPECT_EQ(request->shortName(), ""); // accepted: the prompt shows instead

    // The click turns the switch off and writes enabled as false at once.
    shown.control<QCheckBox>("Toggle Enable/Disable")->click();
    EXPECT_FALSE(request->enabled());

    // Edits made elsewhere show at once.
    request->setName(QStringLiteral("Valve"));
    EXPECT_EQ(name->text(), "Valve");
}

} // namespace
