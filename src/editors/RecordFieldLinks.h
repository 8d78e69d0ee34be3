// Keeps a form's field and one property of a stored record in step: the
// field shows the property when linked and again whenever it changes
// elsewhere (another window, a store merge); the user's edit is written at
// once, unless the record has been deleted. A value equal to the stored one
// is not written, and the field's own write is not shown back into it, so
// the cursor stays where the user types.
//
//     linkText(nameField, macro, "name", &DBModelMacro::name, &DBModelMacro::setName);
//     linkChecked(enableBox, macro, "enabled", &DBModelMacro::enabled,
//                 &DBModelMacro::setEnabled);
#pragma once

#include "model/DBEntity.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QString>

#include <cstring>
#include <functional>

namespace record_field_links {

// Runs `show` now and after every write of `property` of `record`, for as
// long as `field` lives.
inline void follow(QWidget* field, DBEntity& record, const char* property,
                   const std::function<void()>& show) {
    show();
    QObject::connect(&record, &DBEntity::propertyChanged, field, [property, show](const char* p) {
        if (p != nullptr && std::strcmp(p, property) == 0) {
            show();
        }
    });
}

template <class Record, class Value>
void store(Record& record, Value (Record::*get)() const, void (Record::*set)(Value),
           const Value& value) {
    if (!record.isDeleted() && (record.*get)() != value) {
        (record.*set)(value);
    }
}

} // namespace record_field_links

template <class Record>
void linkText(QLineEdit* field, Record& record, const char* property,
              QString (Record::*get)() const, void (Record::*set)(QString)) {
    record_field_links::follow(field, record, property, [field, &record, get] {
        if (field->text() != (record.*get)()) {
            field->setText((record.*get)());
        }
    });
    QObject::connect(field, &QLineEdit::textEdited, field, [&record, get, set](const QString& t) {
        record_field_links::store(record, get, set, t);
    });
}

template <class Record>
void linkText(QPlainTextEdit* field, Record& record, const char* property,
              QString (Record::*get)() const, void (Record::*set)(QString)) {
    record_field_links::follow(field, record, property, [field, &record, get] {
        if (field->toPlainText() != (record.*get)()) {
            field->setPlainText((record.*get)());
        }
    });
    // Also emitted by setPlainText above, whose text then equals the stored one.
    QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, &record, get, set] {
        record_field_links::store(record, get, set, field->toPlainText());
    });
}

template <class Record>
void linkChecked(QAbstractButton* button, Record& record, const char* property,
                 bool (Record::*get)() const, void (Record::*set)(bool)) {
    record_field_links::follow(button, record, property,
                               [button, &record, get] { button->setChecked((record.*get)()); });
    QObject::connect(button, &QAbstractButton::clicked, button, [&record, get, set](bool on) {
        record_field_links::store(record, get, set, on);
    });
}
