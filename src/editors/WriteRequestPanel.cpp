/*
 * Builds the form of one Panel from the shared FormParts pieces, namely an enable switch, a name
 * row in a form layout, and the panel's item manager, stacked by recordForm. The switch and the
 * name field are bound to the panel's enabled and name properties through their property key,
 * getter and setter.
 */
#include "editors/WriteRequestPanel.h"

#include "editors/FormParts.h"
#include "editors/PanelItemManager.h"
#include "editors/PropertyBinding.h"
#include "fields/GrowingTextEdit.h"
#include "model/DBModelPanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QVBoxLayout>

using DBSchemaV1::DBModelPanel;

// The panel is held by reference, so it must outlive this form.
WriteRequestPanel::WriteRequestPanel(DBModelContext& context, DBModelPanel& panel, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_enable(FormParts::enableSwitch(tr("Toggle to enable/disable this Panel"), this))
    , m_name(FormParts::nameField(tr("Enter a name for this Panel"), this))
    , m_items(new PanelItemManager(context, panel, this)) {
    QFormLayout* fields = FormParts::fields();
    fields->addRow(tr("Name:"), m_name);
    QVBoxLayout* layout = FormParts::recordForm(this, m_enable, fields, m_items);
    // Taller than its content, the form keeps to the top.
    layout->addStretch(1);

    // The switch is bound through the enabled property's getter and setter, keyed by
    // Property::enabled.
    bindChecked(m_enable, panel, DBModelPanel::Property::enabled, &DBModelPanel::enabled,
                &DBModelPanel::setEnabled);
    bindText(m_name, panel, DBModelPanel::Property::name, &DBModelPanel::name,
             &DBModelPanel::setName);
}
