#pragma once

// First-start seeding: configures the shared file logger from the stored
// settings row and, when the store holds none, stores a new settings row and
// the nine Modbus functions the engine supports.

#include <QString>

class DBModelContainer;

// Runs once per launch, right after the container is created, in a context of
// its own. Never ends the process and reports nothing back: a store it cannot
// read or seed shows up in the settings fetch that follows it. Every step is
// written to the file log (component "ModbusQuillonApp", function "initDB()")
// and to the system log.
void initDB(DBModelContainer& container);

// The command line that opens the store in the sqlite3 tool: "sqlite3 " and the
// path in double quotes. The user pastes it into a shell, so the characters a
// shell still interprets inside double quotes (", $, ` and \) are escaped with
// a backslash; an ordinary path appears as it stands.
QString databaseAccessCommand(const QString& storePath);
