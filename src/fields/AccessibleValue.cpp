/*
 * Keeps a field's value and invalid reason in dynamic properties, and makes sure a field that has
 * either is served by AccessibleLineEdit. The factory answers only for line edits carrying one of
 * the properties. The first property set on a field drops any interface Qt built for it earlier,
 * so the next query reaches the factory. Each change of value or reason is announced with an
 * accessibility event.
 */
#include "fields/AccessibleValue.h"

#include "fields/AccessibleLineEdit.h"

#include <QAccessible>
#include <QLineEdit>
#include <QVariant>

namespace {

QAccessibleInterface* lineEditFactory(const QString&, QObject* object) {
    auto* field = qobject_cast<QLineEdit*>(object);
    // Plain line edits get null, so Qt's own interface serves them.
    if (field == nullptr || (!field->property(AccessibleValue::valueProperty).isValid() &&
                             !field->property(AccessibleValue::invalidProperty).isValid())) {
        return nullptr;
    }
    return new AccessibleLineEdit(field);
}

} // namespace

void AccessibleValue::install() {
    // The factory installed last is asked first, so ours comes before Qt's
    // own line edit interface. Installing twice is ignored.
    QAccessible::installFactory(&lineEditFactory);
}

void AccessibleValue::adopt(QLineEdit* field) {
    QAccessibleInterface* current = QAccessible::queryAccessibleInterface(field);
    // Deleting Qt's cached interface makes the next query build ours through the factory; an
    // interface that is already ours is kept.
    if (current != nullptr && dynamic_cast<AccessibleLineEdit*>(current) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
}

void AccessibleValue::setValue(QLineEdit* field, std::uint64_t value) {
    install();
    const QVariant previous = field->property(valueProperty);
    const QVariant next = QVariant::fromValue<qulonglong>(value);
    field->setProperty(valueProperty, next);
    // Only the first property set can find Qt's interface in place.
    if (!previous.isValid()) {
        adopt(field);
    }
    // Setting 5 over 5 sends no event.
    if (previous != next) {
        QAccessibleValueChangeEvent event(field, next);
        QAccessible::updateAccessibility(&event);
    }
}

void AccessibleValue::setInvalidReason(QLineEdit* field, const QString& reason) {
    install();
    const QVariant previous = field->property(invalidProperty);
    field->setProperty(invalidProperty, reason);
    if (!previous.isValid()) {
        adopt(field);
    }
    // A property that was never set reads as empty, so a first empty reason announces nothing.
    if (previous.toString() != reason) {
        // Screen readers speak a changed description of the focused control.
        QAccessibleEvent event(field, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QString AccessibleValue::invalidReason(const QLineEdit* field) {
    return field->property(invalidProperty).toString();
}

QString AccessibleValue::invalidDescription(const QString& reason) {
    return QStringLiteral("Invalid: ") + reason;
}
