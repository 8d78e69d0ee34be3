/*
 * Small factories for the standard parts of a record form, each setting the accessible name,
 * description and placeholder where these apply. recordForm then stacks a given switch, field
 * layout and members widget into the form in a fixed order.
 */
#include "editors/FormParts.h"

#include "fields/GrowingTextEdit.h"
#include "fields/OneLineText.h"
#include "widgets/FormSection.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

QCheckBox* FormParts::enableSwitch(const QString& hint, QWidget* parent) {
    auto* box = new QCheckBox(QObject::tr("Enable"), parent);
    box->setAccessibleName(QObject::tr("Toggle Enable/Disable"));
    box->setAccessibleDescription(hint);
    return box;
}

QLineEdit* FormParts::textField(const QString& title, const QString& prompt, const QString& hint,
                                QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setAccessibleName(title);
    field->setAccessibleDescription(hint);
    field->setPlaceholderText(prompt);
    OneLineText::apply(field);
    return field;
}

GrowingTextEdit* FormParts::nameField(const QString& hint, QWidget* parent) {
    auto* field = new GrowingTextEdit(parent);
    field->setOneParagraph(true);
    field->setAccessibleName(QObject::tr("Name"));
    field->setAccessibleDescription(hint);
    field->setPlaceholderText(QObject::tr("Required"));
    return field;
}

QVBoxLayout* FormParts::recordForm(QWidget* form, QCheckBox* enable, QLayout* fields,
                                   QWidget* members) {
    // The section box is made inside the form and receives the members widget.
    const auto [group, groupLayout] = FormSection::box(form);
    groupLayout->addWidget(members);

    // Installed as the form's own layout, so the form must not already have one.
    auto* layout = new QVBoxLayout(form);
    layout->setSpacing(0);
    auto* enableRow = new QHBoxLayout;
    // The stretch pushes the switch to the right edge of its row.
    enableRow->addStretch(1);
    enableRow->addWidget(enable);
    layout->addLayout(enableRow);
    // With item spacing at zero, these fixed gaps of 5 and 15 pixels are the only space between
    // the switch, the fields and the section box.
    layout->addSpacing(5);
    layout->addLayout(fields);
    layout->addSpacing(15);
    layout->addWidget(group);
    return layout;
}

QFormLayout* FormParts::fields() {
    auto* fields = new QFormLayout;
    // Every field without a fixed size widens to the form's width.
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return fields;
}

QLabel* FormParts::note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    return label;
}
