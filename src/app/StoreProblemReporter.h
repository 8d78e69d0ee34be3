// Tells the user and the logs what the store could not do this run: rows that
// could not be read and are left out, links that name a missing row, reads of
// the store that failed, and changes that could not be saved. Each row or link is logged once; a
// save failure is logged and shown once per distinct failure (not at every retry) and its message
// goes with the next save that stores everything. The windows show messages() (StoreNoticeBars).
#pragma once

#include "logging/SystemLog.h"
#include "model/DBRowProblem.h"
#include "model/DBSaveFailure.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

class DBEntity;
class DBModelContainer;
class FileLogger;

class StoreProblemReporter : public QObject {
    Q_OBJECT
public:
    // Reports what the container has found so far, then what it finds and what
    // the saves of its main context cannot store.
    StoreProblemReporter(DBModelContainer& container, FileLogger& logger,
                         QObject* parent = nullptr);

    struct Message {
        enum class Kind { unreadable, readFailed, notSaved };
        Kind kind;
        QString text;
        // The user may put it away (until something new is found).
        bool dismissible = false;
    };
    // What the windows show now: the unreadable rows first.
    QList<Message> messages() const;
    void dismiss(Message::Kind kind);
    // What the last save could not store and why, in one sentence; empty when
    // it stored everything.
    QString notSavedSummary() const { return m_notSavedSummary; }

    // The session ends while changes are still not stored (nobody can be
    // asked): logs that `what` is lost.
    void sessionEndsUnsaved(const QString& what) const;

    // How a record is named in a message: Request "Pump on", a step of Macro
    // "Start", the settings.
    static QString recordText(const DBEntity& record);

    static inline const QString logComponent = QStringLiteral("ModelStore");

signals:
    void messagesChanged();

private:
    void rowProblemFound(const DBRowProblem& problem);
    void readFailed(const DBError& error);
    void saveFailed(const DBSaveFailures& failures);
    void saved();
    void logError(const QString& function, const QString& message) const;
    QString unreadableText() const;

    FileLogger& m_logger;
    const SystemLogger m_systemLog{"AppLogger", "ModbusQuillonApp"};
    QList<DBRowProblem> m_problems;
    bool m_unreadableDismissed = false;
    // The latest read of the store that failed, as the windows show it.
    QString m_readFailedText;
    bool m_readFailedDismissed = false;
    // The failing records of the last save, with the reason logged for each.
    QHash<const DBEntity*, QString> m_failures;
    QString m_notSavedSummary;
    QString m_notSavedText;
};
