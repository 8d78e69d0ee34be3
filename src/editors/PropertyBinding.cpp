/*
 * Holds the two guards of a binding: m_showing is set while the show callback runs, and m_storing
 * while a write runs. store refuses to write during a show, during another write, or once the
 * record is gone or deleted. recordChanged ignores the change its own write raised and changes to
 * other properties, and reshows for everything else.
 */
#include "editors/PropertyBinding.h"

#include <QWidget>

PropertyBinding::PropertyBinding(QWidget* widget, DBEntity* record, const char* property,
                                 std::function<void()> show)
    : PropertyBinding(widget, record, property) {
    setShow(std::move(show));
}

PropertyBinding::PropertyBinding(QWidget* widget, DBEntity* record, const char* property)
    : QObject(widget)
    , m_record(record)
    , m_property(property) {
    // With a null record there is no connection, so the widget is shown a value only by setShow
    // and by explicit show calls.
    if (record != nullptr) {
        connect(record, &DBEntity::propertyChanged, this, &PropertyBinding::recordChanged);
    }
}

void PropertyBinding::setShow(std::function<void()> show) {
    m_show = std::move(show);
    this->show();
}

void PropertyBinding::show() {
    // m_show is empty until setShow, as in the protected constructor. A show started from inside a
    // show returns here.
    if (!m_show || m_showing) {
        return;
    }
    m_showing = true;
    m_show();
    m_showing = false;
}

bool PropertyBinding::store(const std::function<void()>& write) {
    if (m_showing || m_storing || m_record.isNull() || m_record->isDeleted()) {
        return false;
    }
    m_storing = true;
    write();
    m_storing = false;
    return true;
}

void PropertyBinding::recordChanged(const char* property) {
    // Names are compared as text: the same literal may have several addresses.
    if (m_storing || property == nullptr || m_property != property) {
        return;
    }
    show();
}
