#pragma once

#include <QString>

// Where the application keeps its files, following the XDG base directory
// layout. Only paths are computed here; callers create folders they need.
class AppPaths {
public:
    // The application name used for paths and QSettings ("ModbusQuillon").
    static constexpr const char* applicationName = "ModbusQuillon";

    // Sets the application name on QCoreApplication. The organisation name
    // is set to the same text: QSettings refuses an empty organisation
    // ("Unknown Organization" with an access error), so the user settings
    // live in $XDG_CONFIG_HOME/ModbusQuillon/ModbusQuillon.conf, the
    // application's own folder. main calls this before any path or QSettings
    // use. Files of the application are found through the functions below,
    // not through QStandardPaths::AppDataLocation.
    static void setApplicationName();

    // $XDG_DATA_HOME/ModbusQuillon (default ~/.local/share/ModbusQuillon).
    static QString applicationSupportFolder();
    // $XDG_STATE_HOME/ModbusQuillon (default ~/.local/state/ModbusQuillon).
    static QString libraryFolder();
    // libraryFolder() + "/logs".
    static QString logsFolder();
};
