/*
 * Builds the form of one Modbus Function record: five fields on a four-row grid, each bound to one
 * property of the record. The name, request type, description and usage are bound as text, while
 * the code field reports a value only when it commits (Return or losing focus), and that value is
 * written through a value binding that also repaints the stored code. The record's userEditable
 * flag drives setEditable, which switches all five fields between taking input and being read-only
 * together.
 */
#include "editors/Function.h"

#include "editors/PropertyBinding.h"
#include "fields/FunctionCodeField.h"
#include "fields/GrowingTextEdit.h"
#include "fields/OneLineText.h"
#include "model/DBModelFunction.h"
#include "widgets/PlainLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

using DBSchemaV1::DBModelFunction;

namespace {

// Vertical gap in pixels between the grid's four rows.
constexpr int rowGap = 15;
// The code field is held at this width, and it only ever shows values from 0 to 255, so at most
// three digits.
constexpr int codeFieldWidth = 64;

// Creates a widget of any Field type that has these three setters, with the name screen readers
// announce, the hint as its description and the prompt as its placeholder. An empty prompt leaves
// the field without a placeholder.
template <class Field>
Field* field(const QString& accessibleName, const QString& hint, const QString& prompt,
             QWidget* parent) {
    auto* f = new Field(parent);
    f->setAccessibleName(accessibleName);
    f->setAccessibleDescription(hint);
    f->setPlaceholderText(prompt);
    return f;
}

} // namespace

Function::Function(DBModelFunction& function, QWidget* parent)
    : QWidget(parent)
    , m_function(function) {
    const QString required = QStringLiteral("Required");
    m_name =
        field<QLineEdit>(QStringLiteral("Name"),
                         QStringLiteral("Enter the name of this modbus Function"), required, this);
    OneLineText::apply(m_name);
    m_code = field<FunctionCodeField>(QStringLiteral("Function"),
                                      QStringLiteral("Enter the Modbus Function value 0 - 255"),
                                      required, this);
    m_code->setFixedWidth(codeFieldWidth);
    // Passes an empty hint and prompt, so the request type field has no description and no
    // placeholder.
    m_requestType = field<QLineEdit>(QStringLiteral("Request type"), QString(), QString(), this);
    m_requestType->setMaximumWidth(160);
    m_description = field<GrowingTextEdit>(
        QStringLiteral("Description"),
        QStringLiteral("Enter a description for this modbus Function"), required, this);
    // Named after its own label: two fields called "Description" could not be told apart.
    m_usage = field<GrowingTextEdit>(
        QStringLiteral("Usage"),
        QStringLiteral("Enter a technical description for this modbus Function"), QString(), this);

    auto* grid = new QGridLayout(this);
    grid->setVerticalSpacing(rowGap);
    // Only the field column stretches, so the fields take all the width the labels leave.
    grid->setColumnStretch(1, 1);
    grid->addWidget(PlainLabel::forField(QStringLiteral("Name:"), m_name, this), 0, 0);
    grid->addWidget(m_name, 0, 1);

    // The code and the request type share row 1: the stretch pushes the request type label and
    // field to the trailing edge.
    auto* codeRow = new QHBoxLayout;
    codeRow->setSpacing(8);
    codeRow->addWidget(m_code);
    codeRow->addStretch(1);
    codeRow->addWidget(PlainLabel::forField(QStringLiteral("Request type:"), m_requestType, this));
    codeRow->addWidget(m_requestType);
    grid->addWidget(PlainLabel::forField(QStringLiteral("Function code:"), m_code, this), 1, 0);
    grid->addLayout(codeRow, 1, 1);

    // Top-aligned so the label stays beside the first line while the description grows downwards.
    grid->addWidget(PlainLabel::forField(QStringLiteral("Description:"), m_description, this), 2, 0,
                    Qt::AlignTop);
    grid->addWidget(m_description, 2, 1);
    grid->addWidget(PlainLabel::forField(QStringLiteral("Usage:"), m_usage, this), 3, 0,
                    Qt::AlignTop);
    grid->addWidget(m_usage, 3, 1);

    bindText(m_name, function, DBModelFunction::Property::name, &DBModelFunction::name,
             &DBModelFunction::setName);
    bindText(m_requestType, function, DBModelFunction::Property::requestType,
             &DBModelFunction::requestType, &DBModelFunction::setRequestType);
    bindText(m_description, function, DBModelFunction::Property::descriptionText,
             &DBModelFunction::descriptionText, &DBModelFunction::setDescriptionText);
    bindText(m_usage, function, DBModelFunction::Property::usageDescription,
             &DBModelFunction::usageDescription, &DBModelFunction::setUsageDescription);

    // The callback gets the stored code and shows it in plain digits, and showCode sets the text
    // only when it differs. The binding is kept in code because the code field's commits are
    // written through it below.
    auto* code =
        bindValue(m_code, function, DBModelFunction::Property::modBusFunctionValue,
                  &DBModelFunction::modBusFunctionValue, &DBModelFunction::setModBusFunctionValue,
                  [this](const std::uint8_t& value) { m_code->showCode(value); });
    // committed carries no value for empty text, any non-digit or a number above 255. For example,
    // "300" fails at the third digit, so nothing is written and show() puts the stored code back.
    connect(m_code, &FunctionCodeField::committed, code, [code](std::optional<std::uint8_t> value) {
        if (value) {
            code->setValue(*value);
        }
        // The stored code in plain digits: a refused text goes back to it.
        code->show();
    });

    // The flag is only read here: its callback runs with the stored value, so the fields follow it
    // when it changes.
    bindValue(this, function, DBModelFunction::Property::userEditable,
              &DBModelFunction::userEditable, &DBModelFunction::setUserEditable,
              [this](const bool& editable) { setEditable(editable); });
}

// Focus is cleared while the fields are still writable. As a result, the code field's focus-out
// handler still commits text typed into it before it turns read-only.
void Function::setEditable(bool editable) {
    const QList<QWidget*> fields{m_name, m_code, m_requestType, m_description, m_usage};
    for (QWidget* f : fields) {
        if (!editable && f->hasFocus()) {
            f->clearFocus();
        }
        // StrongFocus lets Tab and clicks reach a field, and NoFocus takes it out of the Tab
        // order.
        f->setFocusPolicy(editable ? Qt::StrongFocus : Qt::NoFocus);
    }
    m_name->setReadOnly(!editable);
    m_code->setReadOnly(!editable);
    m_requestType->setReadOnly(!editable);
    m_description->setReadOnly(!editable);
    m_usage->setReadOnly(!editable);
}
