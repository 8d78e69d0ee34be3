#include "editors/MacroStepRow.h"

#include "editors/NameColumn.h"
#include "editors/RemoveMemberButton.h"
#include "fields/DelayField.h"
#include "model/DBModelDevice.h"
#include "model/DBModelMacroRequest.h"
#include "model/DBModelRequest.h"
#include "model/UuidText.h"
#include "widgets/DisplayText.h"
#include "widgets/TextStyles.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>

using DBSchemaV1::DBModelMacroRequest;
using DBSchemaV1::DBModelRequest;

// Builds the row of one Macro step from its Request and its delay. refresh reads the Request each
// time for the name, the Device caption and the dimming. Committed delays are written to the step,
// and a click on the remove button only emits removeRequested, leaving the removal to whoever
// listens.
MacroStepRow::MacroStepRow(DBModelMacroRequest& step, DropHandler onDrop, QWidget* parent)
    : MemberRow(
          step, [&step] { return UuidText::format(step.macroRequestID()); }, std::move(onDrop),
          parent)
    , m_names(new NameColumn(this))
    , m_dimming(new QGraphicsOpacityEffect(m_names))
    , m_delay(new DelayField(step.delayPeriod(), this))
    , m_remove(new RemoveMemberButton(tr("Remove Request from Macro"), this)) {
    m_names->setGraphicsEffect(m_dimming);

    auto* delayLabel = new QLabel(tr("Delay (ms):"), this);
    TextStyles::apply(delayLabel, TextStyle::caption);
    // The buddy ties the caption label to the delay field.
    delayLabel->setBuddy(m_delay);

    content()->addWidget(m_names, 1);
    content()->addWidget(delayLabel, 0, Qt::AlignVCenter);
    content()->addWidget(m_delay, 0, Qt::AlignVCenter);
    content()->addWidget(m_remove, 0, Qt::AlignVCenter);
    passDropsToRow();

    connect(m_delay, &DelayField::delayCommitted, this, [this](std::int64_t delay) {
        DBModelMacroRequest* s = this->step();
        // A commit that arrives after the step has been deleted is dropped.
        if (!s->isDeleted()) {
            s->setDelayPeriod(delay);
        }
    });
    connect(m_remove, &QToolButton::clicked, this, [this] { emit removeRequested(this->step()); });
    refresh();
}

DBModelMacroRequest* MacroStepRow::step() const {
    return static_cast<DBModelMacroRequest*>(record());
}

qreal MacroStepRow::nameOpacity() const {
    return m_dimming->isEnabled() ? m_dimming->opacity() : 1.0;
}

void MacroStepRow::refresh() {
    const DBModelMacroRequest* s = step();
    const DBModelRequest* request = s->request();
    // A step with no Request counts as enabled, with an empty name and "No Device".
    const bool disabled = request != nullptr && !request->enabled();
    const QString name = request != nullptr ? request->name() : QString();
    m_names->setName(name);
    setMemberName(DisplayText::of(name));
    const auto* device = request != nullptr ? request->device() : nullptr;
    m_names->setCaption(device != nullptr ? device->name() : tr("No Device"));
    m_names->setDisabledShown(disabled);
    // The opacity is always set but takes effect only while the Request is disabled. A disabled
    // Request's names are drawn at 0.45, and an enabled one's at full opacity, which nameOpacity
    // reports as 1.
    m_dimming->setOpacity(disabledOpacity);
    m_dimming->setEnabled(disabled);
    // The delay field is shown the stored delay again on every refresh.
    m_delay->showDelay(s->delayPeriod());
}
