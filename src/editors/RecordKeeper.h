// Adds and deletes the records of one entity for its manager window: through
// the windows' context, saved at once, each step written to the file log
// (debug before and after, error on a failed save) under the window's
// component and the function "body". A failed save leaves the insert or the
// delete pending in the context for the automatic saving.
#pragma once

#include "model/DBError.h"

#include <QString>
#include <QUuid>

#include <functional>
#include <memory>

class DBEntity;
class DBModelContext;
class FileLogger;

class RecordKeeper {
public:
    // The six messages; each is followed by the identifier or the error.
    struct LogTexts {
        QString addBefore;
        QString addFailed;
        QString addSucceeded;
        QString deleteBefore;
        QString deleteFailed;
        QString deleteSucceeded;

        // The texts of an entity: its word in the add lines ("Device") and in
        // the delete lines (the Device's are lower case: "device").
        static LogTexts of(const QString& addWord, const QString& deleteWord);
    };
    using Saver = std::function<DBStatus()>;

    RecordKeeper(DBModelContext& context, FileLogger& logger, QString component, LogTexts texts);

    // Inserts the new record and saves. False when the context refused it
    // (nothing is added) or the save failed (the record stays inserted).
    bool add(std::unique_ptr<DBEntity> record, const QUuid& identifier);
    // Deletes the record with its dependants and saves. False when the save
    // failed (the delete stays pending).
    bool remove(DBEntity* record, const QUuid& identifier);

    // The context's save unless replaced (tests make it fail).
    void setSaver(Saver saver) { m_saver = std::move(saver); }

    // The identifier as log lines show it: 36 characters, upper case.
    static QString logText(const QUuid& identifier);

private:
    void log(bool failed, const QString& message) const;

    DBModelContext& m_context;
    FileLogger& m_logger;
    QString m_component;
    LogTexts m_texts;
    Saver m_saver;
};
