/*
 * Checks the bindText, bindChecked and bindValue helpers, which tie a widget to one property of a
 * stored record. The fixture saves one device and one request before each test, so the context
 * starts with no changes. Together the tests pin the binding's contract. Showing a value writes
 * nothing, and each user edit is written through the setter at once without reshowing the field.
 * Changes made on the record or saved by another context are shown, but the binding's own writes
 * and equal values are not, and the binding is destroyed with its widget.
 */
#include "editors/PropertyBinding.h"

#include "ManagerTestSupport.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>

using DBSchemaV1::DBModelDevice;
using DBSchemaV1::DBModelRequest;

namespace {

class PropertyBindingTest : public ::testing::Test {
protected:
    void SetUp() override {
        device = store.context().create<DBModelDevice>(QStringLiteral("Pump"),
                                                       QStringLiteral("10.0.0.5"), 502, 1);
        request = store.context().create<DBModelRequest>(true, QStringLiteral("R"),
                                                         QStringLiteral("Read"));
        // Saving after both creates leaves the context clean, so later hasChanges() checks show
        // whether a binding wrote or not.
        ASSERT_TRUE(store.context().save());
    }

    EditorStore store;
    DBModelDevice* device = nullptr;
    DBModelRequest* request = nullptr;
};

} // namespace

TEST_F(PropertyBindingTest, BindingShowsTheValueAndWritesNothing) {
    // The spy is attached before binding, so any write made while the initial values are shown
    // would be counted.
    QSignalSpy writes(device, &DBEntity::propertyChanged);
    QLineEdit field;
    bindText(&field, *device, "name", &DBModelDevice::name, &DBModelDevice::setName);
    QCheckBox box;
    bindChecked(&box, *request, "enabled", &DBModelRequest::enabled, &DBModelRequest::setEnabled);

    EXPECT_EQ(field.text(), QStringLiteral("Pump"));
    EXPECT_TRUE(box.isChecked());
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(store.context().hasChanges());
}

TEST_F(PropertyBindingTest, EveryKeystrokeIsWrittenAtOnceWithoutRewritingTheField) {
    QLineEdit field;
    bindText(&field, *device, "name", &DBModelDevice::name, &DBModelDevice::setName);
    // Cursor at 2 puts the typed X between Pu and mp, giving PuXmp, and leaves the cursor at 3.
    field.setCursorPosition(2);
    QTest::keyClicks(&field, QStringLiteral("X"));

    EXPECT_EQ(device->name(), QStringLiteral("PuXmp"));
    EXPECT_TRUE(store.context().hasChanges());
    // Showing the written value back would have put the cursor at the end.
    EXPECT_EQ(field.cursorPosition(), 3);
    // Backspace removes the X just typed and writes Pump back, so deletions are written like
    // insertions.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(device->name(), QStringLiteral("Pump"));
}

TEST_F(PropertyBindingTest, ChangesMadeElsewhereAreShownAndOwnWritesAreNot) {
    // Counts calls of the show callback; bindValue calls it once while binding to show the
    // starting value.
    int shown = 0;
    QLineEdit field;
    auto* port = bindValue(&field, *device, "modBusTCPPort", &DBModelDevice::modBusTCPPort,
                           &DBModelDevice::setModBusTCPPort, [&](const std::uint16_t& value) {
                               ++shown;
                               field.setText(QString::number(value));
                           });
    ASSERT_EQ(shown, 1);

    // setValue returns true because 1502 differs from the stored 502; the change notice from this
    // write must not reach the callback.
    EXPECT_TRUE(port->setValue(1502));
    EXPECT_EQ(device->modBusTCPPort(), 1502);
    EXPECT_EQ(shown, 1) << "its own write came back into the widget";

    // A write made straight on the record, not through the binding, is a change from elsewhere and
    // reaches the callback.
    device->setModBusTCPPort(503);
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(field.text(), QStringLiteral("503"));

    device->setName(QStringLiteral("Other")); // another property
    // The binding reacts only to changes of its own property name.
    EXPECT_EQ(shown, 2);
}

TEST_F(PropertyBindingTest, AnotherContextsSaveReachesTheField) {
    // Starting clean means hasChanges() at the end shows the merged value was not counted as a
    // local edit.
    ASSERT_TRUE(store.context().save());
    QLineEdit field;
    bindText(&field, *device, "modBusEndpoint", &DBModelDevice::modBusEndpoint,
             &DBModelDevice::setModBusEndpoint);

    // A second context from the same container edits the same device row and saves; the field
    // bound in the first context must then show plc.local.
    auto other = store.container().makeContext();
    auto fetched = other->fetch<DBModelDevice>();
    ASSERT_TRUE(fetched);
    ASSERT_EQ(fetched.value().size(), 1);
    fetched.value().first()->setModBusEndpoint(QStringLiteral("plc.local"));
    ASSERT_TRUE(other->save());

    EXPECT_EQ(field.text(), QStringLiteral("plc.local"));
    EXPECT_FALSE(store.context().hasChanges());
}

TEST_F(PropertyBindingTest, AnEqualValueIsNotWritten) {
    QLineEdit field;
    auto* name = bindText(&field, *device, "name", &DBModelDevice::name, &DBModelDevice::setName);
    QSignalSpy writes(device, &DBEntity::propertyChanged);
    // Pump equals the stored name, so setValue returns false, emits no propertyChanged and leaves
    // the context unchanged.
    EXPECT_FALSE(name->setValue(QStringLiteral("Pump")));
    EXPECT_EQ(writes.count(), 0);
    EXPECT_FALSE(store.context().hasChanges());
}

TEST_F(PropertyBindingTest, WidgetSignalsWhileAValueIsShownAreNotEdits) {
    QPlainTextEdit text;
    bindText(&text, *request, "name", &DBModelRequest::name, &DBModelRequest::setName);
    QCheckBox box;
    bindChecked(&box, *request, "enabled", &DBModelRequest::enabled, &DBModelRequest::setEnabled);
    QSignalSpy writes(request, &DBEntity::propertyChanged);

    // Both widgets signal a change while they are shown the new values.
    request->setName(QStringLiteral("Read coils"));
    request->setEnabled(false);
    EXPECT_EQ(text.toPlainText(), QStringLiteral("Read coils"));
    EXPECT_FALSE(box.isChecked());
    // Exactly the two setter calls above: the widgets emit their own change signals while showing
    // the new values, and none of those may be written back.
    EXPECT_EQ(writes.count(), 2) << "a shown value was written back";

    // The user's own edits are written.
    box.click();
    // The box was unchecked by setEnabled(false), so the click checks it and writes true.
    EXPECT_TRUE(request->enabled());
    text.setFocus();
    QTest::keyClicks(&text, QStringLiteral("!"));
    // contains rather than equality: only the presence of the typed character matters here.
    EXPECT_TRUE(request->name().contains(QLatin1Char('!')));
}

TEST_F(PropertyBindingTest, ToOneRelationshipsBindLikeValues) {
    auto* other = store.context().create<DBModelDevice>(QStringLiteral("Valve"),
                                                        QStringLiteral("10.0.0.6"), 502, 1);
    QLineEdit caption;
    auto* binding = bindValue(
        &caption, *request, "device", &DBModelRequest::device, &DBModelRequest::setDevice,
        [&](DBModelDevice* const& d) { caption.setText(d ? d->name() : QStringLiteral("none")); });
    // The request has no device yet, so the callback receives nullptr and shows none.
    EXPECT_EQ(caption.text(), QStringLiteral("none"));
    // A to-one relationship goes through setValue like a plain value: a different record pointer
    // is written through setDevice.
    EXPECT_TRUE(binding->setValue(other));
    EXPECT_EQ(request->device(), other);
    // A direct setDevice is a change from elsewhere, so the caption shows the fixture device's
    // name.
    request->setDevice(device);
    EXPECT_EQ(caption.text(), QStringLiteral("Pump"));
}

TEST_F(PropertyBindingTest, ADeletedRecordTakesNoWrites) {
    QLineEdit field;
    bindText(&field, *device, "name", &DBModelDevice::name, &DBModelDevice::setName);
    // The device object can still be read after deleteObject, but typed text must not reach it.
    store.context().deleteObject(device);
    QTest::keyClicks(&field, QStringLiteral("X"));
    EXPECT_EQ(device->name(), QStringLiteral("Pump"));
}

TEST_F(PropertyBindingTest, TheBindingGoesWithItsWidget) {
    // Created on the heap so it can be deleted mid-test; the QPointer turns null once the binding
    // is destroyed along with the widget.
    auto* field = new QLineEdit;
    QPointer<PropertyBinding> binding =
        bindText(field, *device, "name", &DBModelDevice::name, &DBModelDevice::setName);
    delete field;
    EXPECT_TRUE(binding.isNull());
    device->setName(QStringLiteral("After")); // nothing left to show it
    // The setter still works when the record signals a change with no binding left to receive it.
    EXPECT_EQ(device->name(), QStringLiteral("After"));
}
