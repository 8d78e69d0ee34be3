/*
 * Carries out a manager window's add and delete against the context and writes each step to the
 * file log. add hands the record to the context and saves through m_saver, then judges the outcome
 * by whether the inserted record still has changes pending. remove does the same after
 * deleteObject. Each log line is one of the entity's LogTexts followed by the identifier as
 * logText formats it, or by the save's error. Progress goes out at debug level and failures at
 * error level, all under the function name "body".
 */
#include "editors/RecordKeeper.h"

#include "logging/FileLogger.h"
#include "model/DBModelContext.h"

namespace {
const QString logFunction = QStringLiteral("body");
}

RecordKeeper::RecordKeeper(DBModelContext& context, FileLogger& logger, QString component,
                           LogTexts texts)
    : m_context(context)
    , m_logger(logger)
    , m_component(std::move(component))
    , m_texts(std::move(texts))
    , m_saver([&context] { return context.save(); }) {}

RecordKeeper::LogTexts RecordKeeper::LogTexts::of(const QString& addWord,
                                                  const QString& deleteWord) {
    // For example, of("Device", "device") makes addBefore "Attempting to add new Device: " and
    // deleteBefore "Attempting delete of device: ".
    return {.addBefore = QStringLiteral("Attempting to add new %1: ").arg(addWord),
            .addFailed = QStringLiteral("Insert of new %1 failed: ").arg(addWord),
            .addSucceeded = QStringLiteral("Addition of new %1 was successful: ").arg(addWord),
            .deleteBefore = QStringLiteral("Attempting delete of %1: ").arg(deleteWord),
            .deleteFailed = QStringLiteral("Delete of %1 failed: ").arg(deleteWord),
            .deleteSucceeded = QStringLiteral("Deletion of %1 successfull: ").arg(deleteWord)};
}

QString RecordKeeper::logText(const QUuid& identifier) {
    return identifier.toString(QUuid::WithoutBraces).toUpper();
}

void RecordKeeper::log(bool failed, const QString& message) const {
    // failed picks the level: true logs at error, false at debug.
    m_logger.log(failed ? enumLogLevel::error : enumLogLevel::debug, m_component, logFunction,
                 message);
}

bool RecordKeeper::add(std::unique_ptr<DBEntity> record, const QUuid& identifier) {
    const QString id = logText(identifier);
    log(false, m_texts.addBefore + id);
    DBEntity* inserted = m_context.insert(std::move(record));
    if (inserted == nullptr) {
        // Refused by the context (it names a record of another one): nothing
        // to save, and nothing was added.
        log(true, m_texts.addFailed + QStringLiteral("the record was refused"));
        return false;
    }
    const DBStatus saved = m_saver();
    // A save also stores (or fails to store) other pending changes: what counts
    // here is whether this record was stored.
    if (!saved && inserted->hasChanges()) {
        log(true, m_texts.addFailed + saved.error().description);
        return false;
    }
    log(false, m_texts.addSucceeded + id + QLatin1Char(')'));
    return true;
}

bool RecordKeeper::remove(DBEntity* record, const QUuid& identifier) {
    // Read before the delete: the record is gone from every list afterwards.
    const QString id = logText(identifier);
    log(false, m_texts.deleteBefore + id);
    m_context.deleteObject(record);
    const DBStatus saved = m_saver();
    // As in add, a failed save counts as a failed delete only while this record still has changes
    // pending.
    if (!saved && record->hasChanges()) {
        log(true, m_texts.deleteFailed + saved.error().description);
        return false;
    }
    log(false, m_texts.deleteSucceeded + id + QLatin1Char(' '));
    return true;
}
