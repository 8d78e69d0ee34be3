/*
 * Sets up the generic record manager window for Panels. It supplies the texts, the live
 * name-ordered list of Panels, and a factory that makes a WriteRequestPanel form for a given
 * Panel. Adding and deleting go through the base's addNew and deleteRecord, both keyed by panelID.
 * The header's overrides route the base's add and delete actions to addPanel and deletePanel.
 */
#include "editors/WriteRequestPanels.h"

#include "editors/NameOrder.h"
#include "editors/WriteRequestPanel.h"
#include "model/DBModelContext.h"
#include "model/DBModelPanel.h"

using DBSchemaV1::DBModelPanel;

WriteRequestPanels::WriteRequestPanels(DBModelContext& context, FileLogger& logger, QWidget* parent)
    : RecordManagerWindow(
          context, logger,
          {.heading = QStringLiteral("Panels"),
           .hint = QStringLiteral("Select a Panel from the List on the left"),
           .navigationTitle = QStringLiteral("Write Request Panel"),
           .sceneTitle = sceneTitle},
          {.addLabel = QStringLiteral("Add Panel"),
           .deleteLabel = QStringLiteral("Delete Panel"),
           .logComponent = QStringLiteral("Panels"),
           .log = RecordKeeper::LogTexts::of(QStringLiteral("Panel"), QStringLiteral("Panel"))},
          NameOrder::liveList<DBModelPanel>(context), parent) {
    // The factory keeps a reference to context, so the context must outlive every call of it.
    setRecordForm<DBModelPanel>([&context](DBModelPanel& panel) -> QWidget* {
        return new WriteRequestPanel(context, panel);
    });
}

DBModelPanel* WriteRequestPanels::selectedPanel() const {
    // The unchecked cast relies on the selection coming from the Panel list that
    // liveList<DBModelPanel> supplies.
    return static_cast<DBModelPanel*>(selection());
}

void WriteRequestPanels::addPanel() {
    // The member pointer tells the base which field is the new record's key.
    addNew(std::make_unique<DBModelPanel>(QStringLiteral("New Panel"), true),
           &DBModelPanel::panelID);
}

void WriteRequestPanels::deletePanel() {
    // Passes whatever is selected, which may be null when nothing is.
    deleteRecord(selectedPanel(), &DBModelPanel::panelID);
}
