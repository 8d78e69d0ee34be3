#include "app/ModbusQuillonApp.h"

#include "app/ProcessOutput.h"
#include "app/StoreProblemReporter.h"
#include "app/UpdaterController.h"
#include "engine/ExecutionManager.h"
#include "logging/AppPaths.h"
#include "logging/FileLogger.h"
#include "logging/FileProblem.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "model/DBStoreProblems.h"
#include "model/FirstStartSeeding.h"
#include "settings/LogSettingsLink.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>

using DBSchemaV1::DBModelApp;

namespace {

bool s_databaseWasRecreated = false;
QString s_keptStorePath;

const QStringList companionSuffixes = {QStringLiteral("-shm"), QStringLiteral("-wal")};

const QString component = QStringLiteral("ModbusQuillonApp");

} // namespace

ModbusQuillonApp::ModbusQuillonApp(QObject* parent)
    : QObject(parent)
    , m_instance(AppPaths::applicationSupportFolder()) {
    connect(&m_instance, &SingleInstance::activationRequested, this,
            &ModbusQuillonApp::activationRequested);
    connect(&m_instance, &SingleInstance::handOverFinished, this,
            &ModbusQuillonApp::handOverFinished);
}

ModbusQuillonApp::~ModbusQuillonApp() = default;

SingleInstance::Claim ModbusQuillonApp::claimInstance() {
    const SingleInstance::Claim claim = m_instance.claim();
    // Without the lock another instance may be using the store, so it is not
    // opened at all.
    if (claim == SingleInstance::Claim::unavailable)
        fatalInitError(QStringLiteral("Could not take the instance lock: ") +
                       m_instance.errorString());
    return claim;
}

void ModbusQuillonApp::handOverToRunningInstance() {
    m_instance.handOver();
}

bool ModbusQuillonApp::databaseWasRecreated() {
    return s_databaseWasRecreated;
}

QString ModbusQuillonApp::keptStorePath() {
    return s_keptStorePath;
}

bool ModbusQuillonApp::showWelcomeOnStartup() {
    return QSettings().value(QString::fromLatin1(showWelcomeOnStartupKey), true).toBool();
}

void ModbusQuillonApp::setShowWelcomeOnStartup(bool show) {
    QSettings settings;
    settings.setValue(QString::fromLatin1(showWelcomeOnStartupKey), show);
    settings.sync();
}

void ModbusQuillonApp::fatalInitError(const QString& message) const {
    m_logger.error(QStringLiteral("init() - ") + message);
    ProcessOutput::fatalError(message);
}

void ModbusQuillonApp::startupLine(enumLogLevel level, const QString& message) const {
    FileLogger::shared().log(level, component, QStringLiteral("init()"), message);
    m_logger.debug(QStringLiteral("App:init() - ") + message);
}

DBModelApp* ModbusQuillonApp::fetchSettingsRow(DBModelContext& context) const {
    const auto rows = context.fetch<DBModelApp>(
        DBFetchDescriptor<DBModelApp>{.predicate = {}, .sortBy = {}, .fetchLimit = 1});
    if (!rows) {
        fatalInitError(QStringLiteral("Could not initialise Execution Manager: ") +
                       rows.error().description);
    }
    if (rows.value().isEmpty()) {
        // A row that is there but cannot be read is a failure to read it, with
        // its cause, not a missing row.
        for (const DBRowProblem& problem : m_container->problems().problems()) {
            if (problem.entity == DBEntityKind::app &&
                problem.kind == DBRowProblem::Kind::unreadableRow) {
                fatalInitError(QStringLiteral("Could not initialise Execution Manager: ") +
                               problem.text());
            }
        }
        ProcessOutput::fatalError(
            QStringLiteral("Could not locate the DBModelApp settings record"));
    }
    return rows.value().first();
}

void ModbusQuillonApp::init() {
    // The store configuration: the file "ModbusQuillon.store" in the
    // application support folder, saving allowed.
    DBStoreConfiguration configuration;
    configuration.name = QStringLiteral("ModbusQuillon");
    configuration.storePath = DBModelContainer::defaultStorePath();
    configuration.allowsSave = true;

    auto created = DBModelContainer::create(configuration);
    if (!created) {
        // Only a store that was read and can never be used here is replaced, and
        // it is kept beside the new one: a later version, or a hand, may still
        // read its Devices, Requests, Macros and Panels. One that could not be
        // opened or read at all (permissions, descriptors, a missing driver, a
        // full disk) or is busy may be intact, so start-up ends and leaves it as
        // it is.
        if (!created.error().mayRecreateStore()) {
            fatalInitError(QStringLiteral("Could not create ModelStore container: ") +
                           created.error().description);
        }
        // The failed attempt has closed its connection when create() returns,
        // so the files can move. Its error is not reported.
        s_databaseWasRecreated = true;
        s_keptStorePath = keepUnusableStore();
        created = DBModelContainer::create(configuration);
        if (!created) {
            fatalInitError(
                QStringLiteral("Could not create ModelStore container after deleting store: ") +
                created.error().description);
        }
    }
    m_container = std::move(created).value();

    initDB(*m_container);
    // After seeding, which configures the file log: what seeding found is
    // logged there too.
    m_storeProblems = std::make_unique<StoreProblemReporter>(*m_container, FileLogger::shared());

    // The settings row comes through a context of its own, not the windows'
    // main context; the context is kept only because it owns the row object.
    m_settingsContext = m_container->makeContext();
    m_settingsRow = fetchSettingsRow(*m_settingsContext);

    // The execution engine, with a new DeviceReservationManager and a
    // ModbusTCPClient with 3.0 s connection and response time-outs. It reads
    // "wait for a busy Modbus Device" at every start from the row the
    // settings window edits (the windows' context), so a change applies to
    // the next execution without waiting for a save.
    DBModelApp* windowsRow = fetchSettingsRow(m_container->mainContext());
    m_executionManager = ExecutionManager::create(windowsRow);
    // The settings window edits the same row; its logging settings reach the
    // logger the moment they change, from any window.
    m_logSettingsLink = std::make_unique<LogSettingsLink>(*windowsRow, FileLogger::shared());

    {
        QSettings settings;
        const QString key = QString::fromLatin1(showWelcomeOnStartupKey);
        if (!settings.contains(key)) {
            settings.setValue(key, m_settingsRow->firstLaunch());
            settings.sync();
        }
    }

    startupLine(enumLogLevel::debug,
                QStringLiteral("Log filespec: ") + FileLogger::shared().logURL());
    startupLine(enumLogLevel::debug,
                QStringLiteral("Database location: ") + AppPaths::applicationSupportFolder());
    if (m_container->storePath().isEmpty()) {
        startupLine(enumLogLevel::critical, QStringLiteral("No SQLite database found"));
    } else {
        startupLine(enumLogLevel::debug, QStringLiteral("Database access command: ") +
                                             databaseAccessCommand(m_container->storePath()));
    }

    // The update checker, created by its first use. It checks only when asked.
    UpdaterController::shared();
}

QString ModbusQuillonApp::unusableStorePath(const QString& store, const QDateTime& when) {
    const QString stem =
        store + QStringLiteral(".unusable-") + when.toString(QStringLiteral("yyyyMMdd-HHmm"));
    for (int n = 1;; ++n) {
        const QString candidate = n == 1 ? stem : stem + QStringLiteral("-%1").arg(n);
        // Taken when any of the three names is: the kept files stay one store.
        bool taken = QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink();
        for (const QString& suffix : companionSuffixes) {
            const QFileInfo companion(candidate + suffix);
            taken = taken || companion.exists() || companion.isSymLink();
        }
        if (!taken) {
            return candidate;
        }
    }
}

QString ModbusQuillonApp::keepUnusableStore() {
    const SystemLogger defaultLogger;
    // The folder is computed from the XDG variables and cannot fail to be
    // found here, unlike a folder lookup that asks the system.
    const QString folder = AppPaths::applicationSupportFolder();
    const QString store = folder + QLatin1Char('/') + DBModelContainer::storeFileName();
    const QString kept = unusableStorePath(store, QDateTime::currentDateTime());
    // Companions without their store are of no use: they move with it or stay.
    if (!moveFileIfPresent(store, kept)) {
        defaultLogger.error(QStringLiteral("ModelStore store could not be moved aside"));
        return {};
    }
    for (const QString& suffix : companionSuffixes) {
        moveFileIfPresent(store + suffix, kept + suffix);
    }
    if (!QFileInfo::exists(kept)) {
        return {};
    }
    defaultLogger.info(QStringLiteral("ModelStore store kept as ") + kept);
    return kept;
}

bool ModbusQuillonApp::moveFileIfPresent(const QString& path, const QString& target) {
    const QString name = QFileInfo(path).fileName();
    // exists() follows a symbolic link; a dangling link is still a file here.
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        ProcessOutput::printLine(name + QStringLiteral(" does not exist"));
        return true;
    }
    // A rename in the same folder: the file itself, never a copy, and never
    // over another file.
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(target);
    int moved = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    // Taken at once: the checks and texts below may set errno themselves.
    int error = errno;
    if (moved != 0 && error == EINVAL && !QFileInfo::exists(target)) {
        // A file system that cannot promise it; the name was free a moment ago.
        moved = ::rename(from.constData(), to.constData());
        error = errno;
    }
    if (moved == 0) {
        ProcessOutput::printLine(QStringLiteral("Moved ") + name + QStringLiteral(" to ") + target);
        return true;
    }
    ProcessOutput::printLine(QStringLiteral("Failed moving ") + name + QStringLiteral(": ") +
                             FileProblem::systemText(error));
    return false;
}
