#include "editors/WriteRequestPanel.h"

#include "editors/FormParts.h"
#include "editors/PanelItemManager.h"
#include "editors/RecordFieldLinks.h"
#include "model/DBModelPanel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

using DBSchemaV1::DBModelPanel;

WriteRequestPanel::WriteRequestPanel(DBModelContext& context, DBModelPanel& panel, QWidget* parent)
    : QWidget(parent)
    , m_panel(panel)
    , m_enable(FormParts::enableSwitch(tr("Toggle to enable/disable this Panel"), this))
    , m_name(
          FormParts::textField(tr("Name"), tr("Required"), tr("Enter a name for this Panel"), this))
    , m_items(new PanelItemManager(context, panel, this)) {
    auto* fields = new QFormLayout;
    fields->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    fields->addRow(tr("Name:"), m_name);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addLayout(FormParts::trailing(m_enable));
    layout->addSpacing(5);
    layout->addLayout(fields);
    layout->addSpacing(15);
    layout->addWidget(FormParts::box(m_items, this));
    // Taller than its content, the form keeps to the top.
    layout->addStretch(1);

    linkChecked(m_enable, panel, "enabled", &DBModelPanel::enabled, &DBModelPanel::setEnabled);
    linkText(m_name, panel, "name", &DBModelPanel::name, &DBModelPanel::setName);
}
