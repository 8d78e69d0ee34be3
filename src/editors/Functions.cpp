/*
 * Sets up the Modbus Function manager: a list of the Functions whose modBusQuillonSupported is
 * true, ordered by code and labelled by name, and one Function form for the selected record.
 */
#include "editors/Functions.h"

#include "editors/Function.h"
#include "model/DBModelFunction.h"
#include "model/DBQueryModel.h"
#include "widgets/DisplayText.h"

using DBSchemaV1::DBModelFunction;

namespace {

// The three properties passed last are exactly the ones the predicate, the sort and the label
// read.
std::unique_ptr<DBQueryModel> supportedFunctions(DBModelContext& context) {
    DBFetchDescriptor<DBModelFunction> supported;
    supported.predicate = [](const DBModelFunction& f) {
        return f.modBusQuillonSupported();
    };
    supported.sortBy = {dbSortBy(&DBModelFunction::modBusFunctionValue)};
    return DBQueryModel::create<DBModelFunction>(
        context, supported,
        [](const DBModelFunction& f) { return QVariant(DisplayText::of(f.name())); },
        {DBModelFunction::Property::modBusQuillonSupported,
         DBModelFunction::Property::modBusFunctionValue, DBModelFunction::Property::name});
}

} // namespace

Functions::Functions(DBModelContext& context, QWidget* parent)
    : ManagerWindow(context,
                    {.heading = QStringLiteral("Functions"),
                     .hint = QStringLiteral("Select a Modbus Function from the List on the left"),
                     .navigationTitle = QStringLiteral("Function"),
                     .sceneTitle = sceneTitle},
                    supportedFunctions(context), parent) {
    // The form factory: each selected record gets a new Function form of its own.
    setRecordForm<DBModelFunction>(
        [](DBModelFunction& function) -> QWidget* { return new Function(function); });
}

DBModelFunction* Functions::selectedFunction() const {
    // The cast holds because supportedFunctions lists DBModelFunction records only.
    return static_cast<DBModelFunction*>(selection());
}
