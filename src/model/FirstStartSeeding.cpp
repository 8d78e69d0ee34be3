#include "model/FirstStartSeeding.h"

#include "logging/AppPaths.h"
#include "logging/FileLogger.h"
#include "logging/SystemLog.h"
#include "logging/enumLogLevel.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "model/DBStoreProblems.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

using DBSchemaV1::DBModelApp;
using DBSchemaV1::DBModelFunction;

namespace {

struct FunctionSeed {
    std::uint8_t code;
    const char* name;
    const char* requestType;
    const char* descriptionText;
    const char* usageDescription;
};

// The texts are stored exactly as they stand here, the missing full stop of
// code 2, the trailing blank of code 15 and the double blanks of 15 and 16
// included; the Functions browser shows them as stored.
constexpr std::array<FunctionSeed, 9> functionSeeds{{
    {1, "Read Coils", "Read",
     "This function code is used to read from 1 to 2000 contiguous status of coils in a remote "
     "device.",
     "Specify the starting coil minus 1 (e.g. Coil #1 = 0)"},
    {2, "Read Discrete Inputs", "Read",
     "This function code is used to read from 1 to 2000 contiguous status of discrete inputs in "
     "a remote device",
     "Start Address + Quantity of Discrete Inputs may not exceed 65535 (0xFFFF)"},
    {3, "Read Holding Registers", "Read",
     "This function code is used to read the contents of a contiguous block of holding registers "
     "in a remote device.",
     "Start Address + Quantity of registers may not exceed 65535 (0xFFFF)"},
    {4, "Read Input Registers", "Read",
     "This function code is used to read from 1 to 125 contiguous input registers in a remote "
     "device.",
     "Start Address + Quantity of registers may not exceed 65535 (0xFFFF)"},
    {5, "Write Single Coil", "Write",
     "This function code is used to write a single output to either ON or OFF in a remote device.",
     "Specify the Modbus Coil minus 1 (e.g. Coil #1 = 0) and its state (On/Off)."},
    {6, "Write Single Register", "Write",
     "This function code is used to write a single holding register in a remote device.",
     "Specify the Modbus Register minus 1 (e.g. Register #1 = 0) and its value."},
    {15, "Write Multiple Coils", "Write",
     "This function code is used to force each coil in a sequence of coils to either ON or OFF in "
     "a remote device. ",
     "Specify the starting coil minus 1 (e.g. Coil #1 = 0) and the number of sequential coils.  "
     "Start Address + Quantity of Coils may not exceed 65535 (0xFFFF)"},
    {16, "Write Multiple Registers", "Write",
     "This function code is used to write a block of contiguous registers (1 to 123 registers) in "
     "a remote device.",
     "Specify the starting Register minus 1 (e.g. Register #1 = 0) and the number of sequential "
     "Registers.  Start Address + Quantity of Coils may not exceed 65535 (0xFFFF).  Use the "
     "matrix to specify Register values."},
    {43, "Read Device Identification", "Read",
     "This function code allows reading the identification and additional information relative "
     "to the physical and functional description of a remote device, only.",
     "Categories Basic and Regular, Object IDs 0x00 -> 0x06 are supported"},
}};

const QString component = QStringLiteral("ModbusQuillonApp");
const QString function = QStringLiteral("initDB()");

const SystemLogger& appLogger() {
    static const SystemLogger logger("AppLogger", "ModbusQuillonApp");
    return logger;
}

// One report line: to the file log at `level` and to the system log at debug.
void report(enumLogLevel level, const QString& message) {
    FileLogger::shared().log(level, component, function, message);
    appLogger().debug(message);
}

// A stored level text that names no level runs the logger at info. A logger
// that cannot start can only say so in the system log.
bool configureLogger(const DBModelApp& row) {
    const enumLogLevel level =
        enumLogLevelFromRawValue(row.logLevel()).value_or(enumLogLevel::info);
    const bool configured = FileLogger::shared().configure(
        row.logname(), row.logging(), level, row.logMaxFileSize(), row.logRotationCount());
    if (!configured) {
        appLogger().error(QStringLiteral("Could not start the log file \"%1\": the logs folder "
                                         "cannot be made or the name is not a plain file name. "
                                         "Nothing is written to the log file this run.")
                              .arg(row.logname()));
    }
    return configured;
}

} // namespace

QString databaseAccessCommand(const QString& storePath) {
    QString escaped;
    escaped.reserve(storePath.size());
    for (const QChar c : storePath) {
        if (c == u'"' || c == u'$' || c == u'`' || c == u'\\')
            escaped.append(u'\\');
        escaped.append(c);
    }
    return QStringLiteral("sqlite3 \"") + escaped + u'"';
}

void initDB(DBModelContainer& container) {
    const std::unique_ptr<DBModelContext> context = container.makeContext();
    const DBFetchDescriptor<DBModelApp> settingsFetch{
        .predicate = {}, .sortBy = {}, .fetchLimit = 1};

    // A store that cannot be counted (the failure is reported by the read) may
    // hold a row: the fetch below then decides. A row that cannot be read is
    // left out of the count, but it exists: a second settings row and a second
    // set of Functions must not be seeded.
    const auto counted = context->fetchCount(settingsFetch);
    const bool mayHoldSettings = !counted || counted.value() > 0 ||
                                 container.problems().unreadableRowCount(DBEntityKind::app) > 0;

    auto newSettings = std::make_unique<DBModelApp>();

    if (mayHoldSettings) {
        const auto rows = context->fetch(settingsFetch);
        if (!rows || rows.value().isEmpty()) {
            // The logger stays unconfigured: nothing reaches the log file this run.
            appLogger().debug(QStringLiteral("Database exists but failed to open correctly"));
            return;
        }
        const DBModelApp& settings = *rows.value().first();
        if (configureLogger(settings)) {
            report(enumLogLevel::info,
                   QStringLiteral("Initialised logger with - Filename: ") + settings.logname() +
                       QStringLiteral(", Enable: ") +
                       (settings.logging() ? QStringLiteral("true") : QStringLiteral("false")) +
                       QStringLiteral(", Level: ") + settings.logLevel() +
                       QStringLiteral(", MaxFileSize: ") +
                       QString::number(settings.logMaxFileSize()) +
                       QStringLiteral(", MaxRotations: ") +
                       QString::number(settings.logRotationCount()));
        }
        report(enumLogLevel::info,
               QStringLiteral("Database already initialised - No further initialisation required"));
        return;
    }

    configureLogger(*newSettings);
    report(enumLogLevel::info, QStringLiteral("Initialising Database"));
    report(enumLogLevel::info, QStringLiteral("Inserting a DBModelApp row"));
    newSettings->setLogURL(FileLogger::shared().logURL());
    newSettings->setSqlDBPath(AppPaths::applicationSupportFolder());
    if (!container.storePath().isEmpty())
        newSettings->setSqlLiteCmd(databaseAccessCommand(container.storePath()));
    context->insert(std::move(newSettings));

    report(enumLogLevel::info, QStringLiteral("Inserting Modbus TCP Functions"));
    std::vector<std::unique_ptr<DBModelFunction>> functions;
    functions.reserve(functionSeeds.size());
    for (const FunctionSeed& seed : functionSeeds) {
        functions.push_back(std::make_unique<DBModelFunction>(
            true, false, QString::fromUtf8(seed.name), seed.code,
            QString::fromUtf8(seed.requestType), QString::fromUtf8(seed.descriptionText),
            QString::fromUtf8(seed.usageDescription)));
    }
    for (auto& f : functions)
        context->insert(std::move(f));

    // One save, one transaction: the settings row and the nine Functions are
    // stored together or not at all. No window is open yet, so the save may
    // wait for another program's write lock as long as a read would.
    report(enumLogLevel::info,
           QStringLiteral("Attempting to context.save() the initialised model"));
    if (!context->save(
            std::chrono::milliseconds(container.configuration().busyTimeoutMilliseconds))) {
        report(enumLogLevel::critical, QStringLiteral("context.save() failed"));
        return;
    }
    report(enumLogLevel::info, QStringLiteral("context.save() successful"));
}
