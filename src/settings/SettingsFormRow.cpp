/*
 * Picks the row a settings form edits: the first DBModelApp row when the fetch succeeds and finds
 * one, otherwise a new row that this object owns, with its own LogSettingsLink.
 */
#include "settings/SettingsFormRow.h"

#include "model/DBModelApp.h"
#include "model/DBModelContext.h"

using DBSchemaV1::DBModelApp;

SettingsFormRow::SettingsFormRow(DBModelContext& context, FileLogger& logger) {
    const auto rows = context.fetch<DBModelApp>(
        DBFetchDescriptor<DBModelApp>{.predicate = {}, .sortBy = {}, .fetchLimit = 1});
    if (rows && !rows.value().isEmpty()) {
        m_row = rows.value().first();
    } else {
        m_unsaved = std::make_unique<DBModelApp>();
        m_unsavedLink = std::make_unique<LogSettingsLink>(*m_unsaved, logger);
        m_row = m_unsaved.get();
    }
    LogSettingsLink::applyAll(*m_row, logger);
}

SettingsFormRow::~SettingsFormRow() = default;
