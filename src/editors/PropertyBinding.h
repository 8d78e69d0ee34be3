// Binds an editor widget to one property of one stored record. The entities
// have no Qt properties: a binding reads through the record's getter, writes
// through its setter, and follows DBEntity::propertyChanged(name).
//
//     bindText(nameField, device, "name", &DBModelDevice::name, &DBModelDevice::setName);
//     bindChecked(enabledBox, request, "enabled", &DBModelRequest::enabled,
//                 &DBModelRequest::setEnabled);
//     auto* port = bindValue(portField, device, "modBusTCPPort", &DBModelDevice::modBusTCPPort,
//                            &DBModelDevice::setModBusTCPPort,
//                            [portField](std::uint16_t v) { portField->setPort(v); });
//     connect(portField, &TCPPort::portCommitted, port, [port](std::uint16_t v) {
//         port->setValue(v);
//     });
//
// - The widget shows the value when bound (loading writes nothing) and again
//   whenever the property changes elsewhere (another window, a store merge).
// - An edit is written at once. A value equal to the stored one is not written.
// - A guard keeps the two directions apart: the widget's own write is never
//   shown back into it (the cursor stays where the user types), and signals the
//   widget emits while it is being shown a value are not taken as edits.
// - A deleted record takes no more writes.
// The binding is a child of the widget and goes with it.
#pragma once

#include "model/DBEntity.h"

#include <QAbstractButton>
#include <QByteArray>
#include <QLineEdit>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>

#include <functional>
#include <type_traits>
#include <utility>

class PropertyBinding : public QObject {
    Q_OBJECT
public:
    // Runs `show` now and after every change of `property` that this binding
    // did not write itself.
    PropertyBinding(QWidget* widget, DBEntity* record, const char* property,
                    std::function<void()> show);

    DBEntity* record() const { return m_record.data(); }
    QByteArray property() const { return m_property; }
    // True while the widget is being shown a value: what it signals then is not an edit.
    bool isShowing() const { return m_showing; }

    // Runs `write` (which calls the record's setter) unless the widget is being
    // shown a value or the record is gone or deleted; the write is not shown
    // back into the widget. False when nothing was run.
    bool store(const std::function<void()>& write);
    // Shows the record's current value again (a field reverting a refused text).
    void show();

protected:
    // For typed bindings: they hand over `show` once they are complete.
    PropertyBinding(QWidget* widget, DBEntity* record, const char* property);
    void setShow(std::function<void()> show);

private:
    void recordChanged(const char* property);

    QPointer<DBEntity> m_record;
    QByteArray m_property;
    std::function<void()> m_show;
    bool m_showing = false;
    bool m_storing = false;
};

// A binding that knows the property's type: value() reads the record,
// setValue() writes it through the setter when it differs.
template <class Record, class Value> class ValueBinding : public PropertyBinding {
public:
    using Getter = std::function<Value(const Record&)>;
    using Setter = std::function<void(Record&, Value)>;

    ValueBinding(QWidget* widget, Record& record, const char* property, Getter getter,
                 Setter setter, std::function<void(const Value&)> show)
        : PropertyBinding(widget, &record, property)
        , m_record(&record)
        , m_getter(std::move(getter))
        , m_setter(std::move(setter)) {
        setShow([this, show = std::move(show)] {
            if (this->record() != nullptr) {
                show(m_getter(*m_record));
            }
        });
    }

    Value value() const { return m_getter(*m_record); }
    // False when nothing was written (an equal value, the guard, a record gone).
    bool setValue(const Value& value) {
        if (record() == nullptr || m_getter(*m_record) == value) {
            return false;
        }
        return store([&] { m_setter(*m_record, value); });
    }

private:
    Record* m_record;
    Getter m_getter;
    Setter m_setter;
};

namespace property_binding_detail {
template <class Record, class Getter>
using ValueOf = std::remove_cvref_t<std::invoke_result_t<Getter, const Record&>>;
} // namespace property_binding_detail

// Any widget: `show` puts a value into it; the caller connects the widget's
// edit signal to the returned binding's setValue.
template <class Record, class Getter, class Setter>
auto* bindValue(QWidget* widget, Record& record, const char* property, Getter getter, Setter setter,
                std::function<void(const property_binding_detail::ValueOf<Record, Getter>&)> show) {
    using Value = property_binding_detail::ValueOf<Record, Getter>;
    return new ValueBinding<Record, Value>(
        widget, record, property,
        [getter](const Record& r) -> Value { return std::invoke(getter, r); },
        [setter](Record& r, Value v) { std::invoke(setter, r, std::move(v)); }, std::move(show));
}

namespace property_binding_detail {
// A text field of either kind: `text` and `setText` read and show its text,
// and `edited` is the signal an edit is written on.
template <auto text, auto setText, auto edited, class Field, class Record, class Getter,
          class Setter>
auto* bindTextField(Field* field, Record& record, const char* property, Getter getter,
                    Setter setter) {
    auto* binding = bindValue(field, record, property, getter, setter, [field](const QString& v) {
        // An unchanged text is left alone so the cursor and selection stay.
        if (std::invoke(text, field) != v) {
            std::invoke(setText, field, v);
        }
    });
    QObject::connect(field, edited, binding,
                     [binding, field] { binding->setValue(std::invoke(text, field)); });
    return binding;
}
} // namespace property_binding_detail

// A single-line text field written as the user types.
template <class Record, class Getter, class Setter>
auto* bindText(QLineEdit* field, Record& record, const char* property, Getter getter,
               Setter setter) {
    return property_binding_detail::bindTextField<&QLineEdit::text, &QLineEdit::setText,
                                                  &QLineEdit::textEdited>(field, record, property,
                                                                          getter, setter);
}

// A multi-line plain text field written as the user types.
template <class Record, class Getter, class Setter>
auto* bindText(QPlainTextEdit* field, Record& record, const char* property, Getter getter,
               Setter setter) {
    return property_binding_detail::bindTextField<
        &QPlainTextEdit::toPlainText, &QPlainTextEdit::setPlainText, &QPlainTextEdit::textChanged>(
        field, record, property, getter, setter);
}

// A checkbox or toggle button written when the user switches it.
template <class Record, class Getter, class Setter>
auto* bindChecked(QAbstractButton* button, Record& record, const char* property, Getter getter,
                  Setter setter) {
    auto* binding = bindValue(button, record, property, getter, setter,
                              [button](const bool& v) { button->setChecked(v); });
    QObject::connect(button, &QAbstractButton::toggled, binding,
                     [binding](bool checked) { binding->setValue(checked); });
    return binding;
}
