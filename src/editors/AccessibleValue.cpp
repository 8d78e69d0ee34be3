/*
 * Gives line edits that carry either dynamic property an AccessibleLineEdit interface and keeps
 * those properties current. setValue and setInvalid each install the factory, store the property,
 * replace on the first set any interface Qt built earlier, and send an accessibility event only
 * when the stored value actually changes.
 */
#include "editors/AccessibleValue.h"

#include "editors/AccessibleLineEdit.h"

#include <QAccessible>
#include <QLineEdit>
#include <QVariant>

namespace {

QAccessibleInterface* lineEditFactory(const QString&, QObject* object) {
    auto* field = qobject_cast<QLineEdit*>(object);
    // A field with neither property gets nullptr, so the next factory, Qt's own, serves it.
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
    // Dropping the cached interface makes the next query go through the factories again, which now
    // find the property already set.
    if (current != nullptr && dynamic_cast<AccessibleLineEdit*>(current) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
}

void AccessibleValue::setValue(QLineEdit* field, std::uint64_t value) {
    install();
    const QVariant previous = field->property(valueProperty);
    const QVariant next = QVariant::fromValue<qulonglong>(value);
    field->setProperty(valueProperty, next);
    if (!previous.isValid()) {
        adopt(field);
    }
    if (previous != next) {
        QAccessibleValueChangeEvent event(field, next);
        QAccessible::updateAccessibility(&event);
    }
}

void AccessibleValue::setInvalid(QLineEdit* field, bool invalid) {
    install();
    const QVariant previous = field->property(invalidProperty);
    field->setProperty(invalidProperty, invalid);
    if (!previous.isValid()) {
        adopt(field);
    }
    // An absent property reads as false, so a first setInvalid(false) sends no event.
    if (previous.toBool() != invalid) {
        QAccessible::State changed;
        changed.invalid = true;
        QAccessibleStateChangeEvent event(field, changed);
        QAccessible::updateAccessibility(&event);
    }
}
