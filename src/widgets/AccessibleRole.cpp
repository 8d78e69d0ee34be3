#include "widgets/AccessibleRole.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace {

constexpr const char* roleProperty = "mqAccessibleRole";
constexpr const char* partsHiddenProperty = "mqAccessiblePartsHidden";

// A widget read as one thing, without the widgets it is built of.
class WholeAccessible final : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* roleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    const QVariant role = widget != nullptr ? widget->property(roleProperty) : QVariant();
    if (!role.isValid()) {
        return nullptr;
    }
    const auto r = static_cast<QAccessible::Role>(role.toInt());
    if (widget->property(partsHiddenProperty).toBool()) {
        return new WholeAccessible(widget, r);
    }
    return new QAccessibleWidget(widget, r);
}

} // namespace

void AccessibleRole::set(QWidget* widget, QAccessible::Role role, Parts parts) {
    // The factory installed last is asked first, before Qt's own; it is
    // installed once.
    QAccessible::installFactory(&roleFactory);
    widget->setProperty(roleProperty, static_cast<int>(role));
    widget->setProperty(partsHiddenProperty, parts == Parts::hidden);
    // An interface made before (by Qt, or for another role) gives way.
    if (QAccessibleInterface* current = QAccessible::queryAccessibleInterface(widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(current));
    }
}
