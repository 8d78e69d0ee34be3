/*
 * Builds one Macro's form from FormParts pieces: the enable switch, a form layout with the name,
 * button label and description, and the MacroRequestManager listing the Macro's steps, followed by
 * two notes on the delays. The switch and the three text fields are then bound to the Macro's
 * properties.
 */
#include "editors/Macro.h"

#include "editors/FormParts.h"
#include "editors/MacroRequestManager.h"
#include "editors/PropertyBinding.h"
#include "fields/GrowingTextEdit.h"
#include "model/DBModelMacro.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using DBSchemaV1::DBModelMacro;

Macro::Macro(DBModelContext& context, DBModelMacro& macro, QWidget* parent)
    : QWidget(parent)
    , m_macro(macro)
    , m_enable(FormParts::enableSwitch(tr("Toggle to enable/disable this Macro"), this))
    , m_name(FormParts::nameField(tr("Enter the name of this Macro"), this))
    , m_buttonLabel(FormParts::textField(tr("label"), tr("Required"),
                                         tr("Enter the button label for this Macro"), this))
    , m_description(new GrowingTextEdit(this))
    , m_requests(new MacroRequestManager(context, macro, this)) {
    m_buttonLabel->setFrame(false);
    // The description is built directly rather than through FormParts, so its accessible name,
    // hint and placeholder are set here, with the hint and placeholder sharing one text.
    m_description->setAccessibleName(tr("Description"));
    m_description->setAccessibleDescription(tr("Describe the purpose of this Macro"));
    m_description->setPlaceholderText(tr("Describe the purpose of this Macro"));

    QFormLayout* fields = FormParts::fields();
    fields->addRow(tr("Name:"), m_name);
    fields->addRow(tr("Button label:"), m_buttonLabel);
    fields->addRow(tr("Description:"), m_description);

    // recordForm places the switch, the fields and the step list, and returns the vertical layout
    // so that the notes can be added below them.
    QVBoxLayout* layout = FormParts::recordForm(this, m_enable, fields, m_requests);
    layout->addSpacing(10);
    layout->addWidget(FormParts::note(
        tr("Delay represents the delay in milliseconds after the Request is sent."), this));
    layout->addSpacing(2);
    layout->addWidget(FormParts::note(tr("A delay of 0ms after the final Request is nominal and is "
                                         "only necessary when multiple Macro's are executed."),
                                      this));
    // Taller than its content, the form keeps to the top.
    layout->addStretch(1);

    // The switch is bound with bindChecked to the Macro's enabled property.
    bindChecked(m_enable, macro, DBModelMacro::Property::enabled, &DBModelMacro::enabled,
                &DBModelMacro::setEnabled);
    bindText(m_name, macro, DBModelMacro::Property::name, &DBModelMacro::name,
             &DBModelMacro::setName);
    // The button label edits the Macro's shortName property.
    bindText(m_buttonLabel, macro, DBModelMacro::Property::shortName, &DBModelMacro::shortName,
             &DBModelMacro::setShortName);
    bindText(m_description, macro, DBModelMacro::Property::descriptiveText,
             &DBModelMacro::descriptiveText, &DBModelMacro::setDescriptiveText);
}
