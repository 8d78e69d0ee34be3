/*
 * Turns the store container's row problems, failed reads and failed saves into log lines and into
 * at most three user messages. Handlers connected to the container record state and emit
 * messagesChanged(). messages() rebuilds the messages from that state on each call, and dismiss()
 * hides the dismissible ones until something new arrives.
 */
#include "app/StoreProblemReporter.h"

#include "logging/FileLogger.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "model/DBStoreProblems.h"

#include <map>

using namespace DBSchemaV1;

namespace {

// A stored name as a message quotes it: on one line, not too long.
QString quotedName(const QString& name) {
    // A longer name keeps its first 39 characters plus an ellipsis, 40 in all; simplified() first
    // folds line breaks and runs of spaces into single spaces.
    constexpr qsizetype maxCharacters = 40;
    QString oneLine = name.simplified();
    if (oneLine.size() > maxCharacters) {
        oneLine = oneLine.left(maxCharacters - 1) + QChar(0x2026);
    }
    return QStringLiteral("\u201C%1\u201D").arg(oneLine);
}

// If the kind's word is "Macro", 2 gives "2 stored Macros" and 1 gives "1 stored Macro"; settings
// rows read "the stored settings" for one and "3 stored settings rows" for three.
QString counted(qsizetype count, DBEntityKind entity) {
    const QString word = QString::fromLatin1(entityWord(entity));
    if (entity == DBEntityKind::app) {
        return count == 1 ? QStringLiteral("the stored settings")
                          : QStringLiteral("%1 stored settings rows").arg(count);
    }
    return QStringLiteral("%1 stored %2%3").arg(count).arg(word, count == 1 ? "" : "s");
}

// "a", "a and b", "a, b and c".
QString listed(const QStringList& items) {
    // An empty list gives an empty string, because value(0) falls back to a default QString; a
    // single item comes back as it is.
    if (items.size() <= 1) {
        return items.value(0);
    }
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           items.last();
}

// Why a change could not be stored, as the user reads it.
QString reasonText(const DBError& error) {
    switch (error.kind) {
    case DBError::Kind::validationFailed:
        return error.description;
    case DBError::Kind::busy:
        return QStringLiteral("another program is using the store");
    case DBError::Kind::constraintViolation:
        return QStringLiteral("the store refused it (%1)").arg(error.description);
    case DBError::Kind::closed:
        return QStringLiteral("the store is closed");
    case DBError::Kind::rowGone:
        return QStringLiteral("another program removed it from the store");
    default:
        return QStringLiteral("the store could not be written (%1)").arg(error.description);
    }
}

} // namespace

StoreProblemReporter::StoreProblemReporter(DBModelContainer& container, FileLogger& logger,
                                           QObject* parent)
    : QObject(parent)
    , m_logger(logger) {
    // Connects first and then replays what the container already holds, so problems found before
    // this object existed are reported along with later ones.
    DBStoreProblems& problems = container.problems();
    connect(&problems, &DBStoreProblems::found, this, &StoreProblemReporter::rowProblemFound);
    connect(&problems, &DBStoreProblems::readFailed, this, &StoreProblemReporter::readFailed);
    DBModelContext& context = container.mainContext();
    connect(&context, &DBModelContext::saveFailed, this, &StoreProblemReporter::saveFailed);
    connect(&context, &DBModelContext::saved, this, &StoreProblemReporter::saved);
    for (const DBRowProblem& problem : problems.problems()) {
        rowProblemFound(problem);
    }
    for (const DBError& error : problems.readFailures()) {
        readFailed(error);
    }
}

QString StoreProblemReporter::recordText(const DBEntity& record) {
    const QString word = QString::fromLatin1(entityWord(record.entityKind()));
    switch (record.entityKind()) {
    case DBEntityKind::app:
        return QStringLiteral("the settings");
    case DBEntityKind::device:
        return word + u' ' + quotedName(static_cast<const DBModelDevice&>(record).name());
    case DBEntityKind::function:
        return word + u' ' + quotedName(static_cast<const DBModelFunction&>(record).name());
    case DBEntityKind::macro:
        return word + u' ' + quotedName(static_cast<const DBModelMacro&>(record).name());
    case DBEntityKind::request:
        return word + u' ' + quotedName(static_cast<const DBModelRequest&>(record).name());
    case DBEntityKind::panel:
        return word + u' ' + quotedName(static_cast<const DBModelPanel&>(record).name());
    case DBEntityKind::macroRequest: {
        const DBModelMacro* macro = static_cast<const DBModelMacroRequest&>(record).macro();
        return macro != nullptr ? QStringLiteral("a step of Macro ") + quotedName(macro->name())
                                : QStringLiteral("a Macro step");
    }
    case DBEntityKind::panelItem: {
        const DBModelPanel* panel = static_cast<const DBModelPanelItem&>(record).panel();
        return panel != nullptr ? QStringLiteral("an item of Panel ") + quotedName(panel->name())
                                : QStringLiteral("a Panel item");
    }
    }
    return word;
}

void StoreProblemReporter::logError(const QString& function, const QString& message) const {
    m_logger.log(enumLogLevel::error, logComponent, function, message);
    m_systemLog.error(message);
}

void StoreProblemReporter::rowProblemFound(const DBRowProblem& problem) {
    m_problems.append(problem);
    logError(QStringLiteral("fetch"),
             (problem.kind == DBRowProblem::Kind::unreadableRow
                  ? QStringLiteral("A stored row could not be read and is not shown: ")
                  : QStringLiteral("A stored link could not be read: ")) +
                 problem.text());
    // A new problem brings back an unreadable message the user had dismissed.
    m_unreadableDismissed = false;
    emit messagesChanged();
}

void StoreProblemReporter::readFailed(const DBError& error) {
    logError(QStringLiteral("fetch"),
             QStringLiteral("A read of the store failed: %1").arg(error.description));
    // Only the latest failed read is kept; an earlier one's text is replaced and its dismissal
    // undone.
    m_readFailedText =
        QStringLiteral("The store could not be read (%1), so some records may be missing from the "
                       "windows. The log names the failure.")
            .arg(error.description);
    m_readFailedDismissed = false;
    emit messagesChanged();
}

QString StoreProblemReporter::unreadableText() const {
    // Ordered maps keep the sentences in entity-kind order, so the same problems give the same
    // text whatever order they arrived in.
    std::map<DBEntityKind, qsizetype> rows;
    std::map<std::pair<DBEntityKind, DBEntityKind>, qsizetype> links;
    for (const DBRowProblem& p : m_problems) {
        if (p.kind == DBRowProblem::Kind::unreadableRow) {
            ++rows[p.entity];
        } else {
            ++links[{p.entity, p.linkTarget}];
        }
    }
    QStringList sentences;
    QStringList hidden;
    qsizetype hiddenCount = 0;
    for (const auto& [entity, count] : rows) {
        hidden << counted(count, entity);
        hiddenCount += count;
    }
    // For 2 unreadable rows of one kind and 1 of another, hiddenCount is 3 and the verb is "are":
    // "2 stored … and 1 stored … could not be read and are not shown."
    if (!hidden.isEmpty()) {
        sentences << QStringLiteral("%1 could not be read and %2 not shown.")
                         .arg(listed(hidden),
                              hiddenCount == 1 ? QStringLiteral("is") : QStringLiteral("are"));
    }
    // Writes one sentence per pair of referring kind and missing target kind, using "names" for a
    // count of one and "name" otherwise.
    for (const auto& [kinds, count] : links) {
        sentences << QStringLiteral("%1 %2 a %3 that is missing from the store.")
                         .arg(counted(count, kinds.first),
                              count == 1 ? QStringLiteral("names") : QStringLiteral("name"),
                              QString::fromLatin1(entityWord(kinds.second)));
    }
    if (sentences.isEmpty()) {
        return {};
    }
    sentences << (m_problems.size() == 1 ? QStringLiteral("The log names it.")
                                         : QStringLiteral("The log names them."));
    QString text = sentences.join(u' ');
    // The first phrase may start in lower case ("the stored settings"), so its first letter is
    // raised; sentences is non-empty here, so text[0] exists.
    text[0] = text[0].toUpper();
    return text;
}

void StoreProblemReporter::saveFailed(const DBSaveFailures& failures) {
    QHash<const DBEntity*, QString> current;
    QStringList records;
    for (const DBSaveFailure& failure : failures) {
        if (current.contains(failure.object)) {
            continue;
        }
        const QString record = recordText(*failure.object);
        current.insert(failure.object, failure.error.description);
        records << record;
        // Compares with the description logged for this record at the previous failing save, so a
        // retry that fails the same way adds no log line.
        if (m_failures.value(failure.object) != failure.error.description) {
            logError(QStringLiteral("save"),
                     QStringLiteral("Could not save %1 (%2): %3")
                         .arg(record, QLatin1StringView(entityName(failure.object->entityKind())),
                              failure.error.description));
        }
    }
    // Replacing the map forgets records that now save, so if one of them fails again later its
    // reason is logged anew.
    m_failures = current;
    if (records.isEmpty()) {
        return;
    }
    // Names at most three records: five failures read "A, B, C and 2 more".
    constexpr qsizetype named = 3;
    QStringList shown = records.mid(0, named);
    if (records.size() > named) {
        shown << QStringLiteral("%1 more").arg(records.size() - named);
    }
    const bool one = records.size() == 1;
    // The reason given is that of the first failure in the list, even when several records failed
    // for different reasons.
    m_notSavedSummary =
        QStringLiteral("%1 %2 could not be saved: %3.")
            .arg(one ? QStringLiteral("The change to") : QStringLiteral("The changes to"),
                 listed(shown), reasonText(failures.first().error));
    const QString text = m_notSavedSummary + u' ' +
                         (one ? QStringLiteral("It stays on screen and is tried again.")
                              : QStringLiteral("They stay on screen and are tried again."));
    // A retry that fails with the same text emits nothing, so the bars are not rebuilt at each
    // attempt.
    if (text != m_notSavedText) {
        m_notSavedText = text;
        emit messagesChanged();
    }
}

void StoreProblemReporter::sessionEndsUnsaved(const QString& what) const {
    logError(QStringLiteral("session"),
             QStringLiteral("The session ends with changes that are not saved: %1").arg(what));
}

// A save that stores everything clears the failure state; the bars are told only if a not-saved
// message was showing.
void StoreProblemReporter::saved() {
    m_failures.clear();
    m_notSavedSummary.clear();
    if (!m_notSavedText.isEmpty()) {
        m_notSavedText.clear();
        emit messagesChanged();
    }
}

// Fixed order: unreadable rows, failed read, unsaved changes; the last is not dismissible, since
// only a successful save clears it.
QList<StoreProblemReporter::Message> StoreProblemReporter::messages() const {
    QList<Message> out;
    if (!m_unreadableDismissed) {
        const QString unreadable = unreadableText();
        if (!unreadable.isEmpty()) {
            out.append({Message::Kind::unreadable, unreadable, true});
        }
    }
    if (!m_readFailedDismissed && !m_readFailedText.isEmpty()) {
        out.append({Message::Kind::readFailed, m_readFailedText, true});
    }
    if (!m_notSavedText.isEmpty()) {
        out.append({Message::Kind::notSaved, m_notSavedText, false});
    }
    return out;
}

void StoreProblemReporter::dismiss(Message::Kind kind) {
    // For notSaved the reference binds to m_unreadableDismissed, but the check below keeps it from
    // being written.
    bool& dismissed =
        kind == Message::Kind::readFailed ? m_readFailedDismissed : m_unreadableDismissed;
    if (kind != Message::Kind::notSaved && !dismissed) {
        dismissed = true;
        emit messagesChanged();
    }
}
