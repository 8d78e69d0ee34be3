#pragma once

#include "app/SingleInstance.h"
#include "logging/SystemLog.h"
#include "logging/enumLogLevel.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <memory>

class DBModelContainer;
class ExecutionManager;
class LogSettingsLink;
class StoreProblemReporter;
class DBModelContext;
namespace DBSchemaV1 {
class DBModelApp;
}

// The application object: created once per run (ApplicationRun), before any
// window. init() opens the store (recreating it once when it cannot be
// opened), seeds it, fetches the settings row, stores the
// "showWelcomeOnStartup" default, writes the start-up lines and creates the
// update controller. It owns the container for the whole run.
//
// Only one instance runs per data folder: the run calls claimInstance()
// before init(); a later launch hands over to the running one (which then
// emits activationRequested()) and ends without touching the store.
class ModbusQuillonApp : public QObject {
    Q_OBJECT

public:
    explicit ModbusQuillonApp(QObject* parent = nullptr);
    ~ModbusQuillonApp() override;

    // Becomes the running instance, or learns that another one runs. Ends the
    // process (as init() does) when the instance lock cannot be taken at all,
    // so it never answers SingleInstance::Claim::unavailable.
    SingleInstance::Claim claimInstance();
    // For a launch that found another instance: asks it to bring a window
    // forward; handOverFinished() follows.
    void handOverToRunningInstance();

    // The start-up sequence. Ends the process (message on standard error,
    // non-zero status) when the store cannot be created even after the
    // recovery, or the settings row cannot be read.
    void init();

    // True once the store had to be created anew during this launch; never
    // reset.
    static bool databaseWasRecreated();
    // Where the store that could not be used was kept then (empty when it could
    // not be moved aside).
    static QString keptStorePath();

    // The user default "showWelcomeOnStartup" (true when never stored).
    static bool showWelcomeOnStartup();
    static void setShowWelcomeOnStartup(bool show);

    // Valid after init().
    DBModelContainer& DBContainer() const { return *m_container; }
    // The settings row fetched at start-up through a context of its own.
    DBSchemaV1::DBModelApp& settingsRow() const { return *m_settingsRow; }
    // The one execution engine, kept for the whole run.
    ExecutionManager& executionManager() const { return *m_executionManager; }
    // What the store could not read or save this run, for the logs and windows.
    StoreProblemReporter& storeProblems() const { return *m_storeProblems; }

    // Moves the store file and its "-shm" and "-wal" companions aside in their
    // folder, under a name with the date and time (so that they stay one store
    // that sqlite3 opens), printing one line for each to standard output and
    // where they went to the system log. Returns the kept store file's path,
    // empty when the store could not be moved (the companions then stay too).
    static QString keepUnusableStore();
    // Moves one file (never a folder) and prints what happened; false when it
    // is there and could not be moved.
    static bool moveFileIfPresent(const QString& path, const QString& target);
    // The name the unusable store keeps: "<store>.unusable-<yyyyMMdd-HHmm>",
    // with "-2", "-3"... when the store and its companions cannot all take it.
    static QString unusableStorePath(const QString& store, const QDateTime& when);

    // The key of the user default.
    static constexpr const char* showWelcomeOnStartupKey = "showWelcomeOnStartup";

signals:
    // A later launch asked this instance to bring a window forward.
    void activationRequested();
    void handOverFinished(bool delivered);

private:
    // The settings row as the given context sees it; ends the process when it
    // cannot be read or is missing.
    DBSchemaV1::DBModelApp* fetchSettingsRow(DBModelContext& context) const;
    [[noreturn]] void fatalInitError(const QString& message) const;
    void startupLine(enumLogLevel level, const QString& message) const;

    SingleInstance m_instance;
    const SystemLogger m_logger{"AppLogger", "ModbusQuillonApp"};
    std::unique_ptr<DBModelContainer> m_container;
    std::unique_ptr<StoreProblemReporter> m_storeProblems;
    // Owns the settings row object; no other use is made of it.
    std::unique_ptr<DBModelContext> m_settingsContext;
    DBSchemaV1::DBModelApp* m_settingsRow = nullptr;
    std::unique_ptr<ExecutionManager> m_executionManager;
    // Passes the windows' settings row's logging changes to the file logger.
    std::unique_ptr<LogSettingsLink> m_logSettingsLink;
};
