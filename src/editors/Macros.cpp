/*
 * Sets up the Macro manager: a RecordManagerWindow over a live, name-ordered list of Macros, with
 * add and delete labels and log texts. Each selected Macro gets its own Macro form.
 */
#include "editors/Macros.h"

#include "editors/Macro.h"
#include "editors/NameOrder.h"
#include "model/DBModelContext.h"
#include "model/DBModelMacro.h"

using DBSchemaV1::DBModelMacro;

Macros::Macros(DBModelContext& context, FileLogger& logger, QWidget* parent)
    : RecordManagerWindow(
          context, logger,
          {.heading = QStringLiteral("Macros"),
           .hint = QStringLiteral("Select a Macro from the List on the left"),
           .navigationTitle = QStringLiteral("Macro"),
           .sceneTitle = sceneTitle},
          {.addLabel = QStringLiteral("Add Modbus Macro"),
           .deleteLabel = QStringLiteral("Delete Modbus Macro"),
           .logComponent = QStringLiteral("Macros"),
           .log = RecordKeeper::LogTexts::of(QStringLiteral("Macro"), QStringLiteral("Macro"))},
          NameOrder::liveList<DBModelMacro>(context), parent) {
    setRecordForm<DBModelMacro>(
        [&context](DBModelMacro& macro) -> QWidget* { return new Macro(context, macro); });
}

DBModelMacro* Macros::selectedMacro() const {
    return static_cast<DBModelMacro*>(selection());
}

void Macros::addMacro() {
    // The new Macro is named "New Macro" with the same short name and an empty description. addNew
    // takes ownership and gets macroID to identify it.
    addNew(std::make_unique<DBModelMacro>(QStringLiteral("New Macro"), QStringLiteral("New Macro"),
                                          QString(), true),
           &DBModelMacro::macroID);
}

void Macros::deleteMacro() {
    // Deletes the current selection, identified by its macroID.
    deleteRecord(selectedMacro(), &DBModelMacro::macroID);
}
