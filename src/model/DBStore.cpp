#include "model/DBStore.h"

#include "logging/FileProblem.h"
#include "model/DBSchemaV1.h"
#include "model/DBStoreMapping.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>

#include <atomic>

#include <sqlite3.h>

namespace {

std::atomic<int> nextConnection{1};

const QString metadataTable = QStringLiteral("DBStoreMetadata");

// SQLite's primary result codes as the Qt driver reports them.
enum SQLiteCode {
    sqliteError = 1,
    sqlitePerm = 3,
    sqliteBusy = 5,
    sqliteLocked = 6,
    sqliteReadOnly = 8,
    sqliteIOError = 10,
    sqliteCorrupt = 11,
    sqliteCantOpen = 14,
    sqliteConstraint = 19,
    sqliteNotADB = 26,
};

} // namespace

DBError DBStore::classify(const QSqlError& error, const QString& what) {
    bool ok = false;
    // Extended codes carry the primary code in their low byte.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xFF;
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString description = QStringLiteral("%1: %2").arg(what, text);
    DBError::Kind kind = DBError::Kind::ioError;
    if (ok) {
        switch (code) {
        case sqliteBusy:
        case sqliteLocked:
            kind = DBError::Kind::busy;
            break;
        case sqliteNotADB:
        case sqliteCorrupt:
            kind = DBError::Kind::notADatabase;
            break;
        case sqlitePerm:
        case sqliteCantOpen:
            kind = DBError::Kind::cannotOpen;
            break;
        case sqliteReadOnly:
            // A write-protected store still holds the user's data: not a store that
            // cannot be opened, so recovery must not delete it.
            kind = DBError::Kind::ioError;
            break;
        case sqliteConstraint:
            kind = DBError::Kind::constraintViolation;
            break;
        default:
            kind = DBError::Kind::ioError;
        }
    }
    return {kind, description};
}

DBStore::DBStore(QString connectionName, QString path, QString configurationName)
    : m_connectionName(std::move(connectionName))
    , m_path(std::move(path))
    , m_configurationName(std::move(configurationName)) {}

DBStore::~DBStore() {
    close();
}

void DBStore::close() {
    // Prepared statements keep the connection in use.
    m_statements.clear();
    if (m_db.isValid()) {
        m_db.close();
    }
    m_db = QSqlDatabase();
    if (!m_connectionName.isEmpty() && QSqlDatabase::contains(m_connectionName)) {
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_open = false;
}

DBResult<std::unique_ptr<DBStore>> DBStore::open(const DBStoreConfiguration& configuration) {
    const QString path = configuration.storePath;
    if (path.isEmpty()) {
        return DBError{DBError::Kind::cannotOpen, QStringLiteral("No store file is configured.")};
    }
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        return DBError{DBError::Kind::cannotOpen, FileProblem::cannotCreateFolder(folder)};
    }
    // Each of these stops SQLite before it reads a byte, and SQLite would report it
    // as a file it cannot open or a disk I/O error; said plainly here, the message
    // names the cause.
    for (const QString& suffix : {QString(), QStringLiteral("-shm"), QStringLiteral("-wal")}) {
        if (auto problem = fileProblem(path + suffix)) {
            return DBError{DBError::Kind::cannotOpen, *problem};
        }
    }
    const QString driver = QStringLiteral("QSQLITE");
    if (!QSqlDatabase::isDriverAvailable(driver)) {
        // The plug-in is missing, or could not be loaded for want of a descriptor.
        const QString descriptors = FileProblem::descriptorProblem();
        return DBError{
            DBError::Kind::cannotOpen,
            QStringLiteral("Cannot open the store %1: Qt's SQLite driver %2 is not "
                           "available (%3).")
                .arg(path, driver,
                     descriptors.isEmpty() ? QStringLiteral("Driver not loaded") : descriptors)};
    }

    const QString name = QStringLiteral("ModbusQuillonStore-%1").arg(nextConnection.fetch_add(1));
    std::unique_ptr<DBStore> store(new DBStore(name, path, configuration.name));
    store->m_db = QSqlDatabase::addDatabase(driver, name);
    store->m_db.setDatabaseName(path);
    store->m_readLockWait =
        std::chrono::milliseconds(std::max(0, configuration.busyTimeoutMilliseconds));
    store->m_db.setConnectOptions(
        QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(store->m_readLockWait.count()));
    if (!store->m_db.open()) {
        // Nothing has been read yet, so whatever failed is outside the store's content.
        DBError error = store->failure(store->m_db.lastError(),
                                       QStringLiteral("Cannot open the store %1").arg(path));
        if (error.kind != DBError::Kind::busy) {
            error.kind = DBError::Kind::cannotOpen;
        }
        return error;
    }
    store->m_open = true;
    if (auto error = store->validateOrCreate()) {
        store->close();
        return *error;
    }
    return store;
}

std::optional<QString> DBStore::fileProblem(const QString& file) {
    // QFileInfo follows a symbolic link: a link to a device or a folder is caught,
    // a link to a store file elsewhere is used as that file.
    const QFileInfo info(file);
    if (!info.exists()) {
        return std::nullopt;
    }
    if (!info.isFile()) {
        return QStringLiteral("%1 is not a regular file.").arg(file);
    }
    if (!info.isReadable()) {
        return QStringLiteral("%1 may not be read.").arg(file);
    }
    if (!info.isWritable()) {
        return QStringLiteral("%1 is read-only.").arg(file);
    }
    return std::nullopt;
}

sqlite3* DBStore::handle() const {
    const QSqlDriver* driver = m_db.driver();
    const QVariant handle = driver != nullptr ? driver->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) {
        return nullptr;
    }
    return *static_cast<sqlite3* const*>(handle.constData());
}

int DBStore::systemErrno() const {
    sqlite3* connection = handle();
    return connection != nullptr ? sqlite3_system_errno(connection) : 0;
}

QSqlQuery* DBStore::prepare(quint64 key, const QString& sql, std::optional<DBError>& error) {
    QSqlQuery q(m_db);
    // A statement that cannot be prepared fails with its own reason (a column
    // the store lacks), not with the vaguer one of running it unprepared.
    if (!q.prepare(sql)) {
        error = classify(q.lastError(), QStringLiteral("Cannot prepare the save"));
        return nullptr;
    }
    return &m_statements.emplace(key, std::move(q)).first->second;
}

void DBStore::trimStatements() {
    // The usual run needs a statement per entity and kind of write, and one per
    // set of columns edited together: a few dozen.
    constexpr size_t kept = 128;
    if (m_statements.size() > kept) {
        m_statements.clear();
    }
}

void DBStore::setLockWait(std::chrono::milliseconds wait) {
    if (sqlite3* connection = handle()) {
        sqlite3_busy_timeout(connection, static_cast<int>(std::max<qint64>(0, wait.count())));
    }
}

bool DBStore::inTransaction() const {
    sqlite3* connection = handle();
    return connection != nullptr && sqlite3_get_autocommit(connection) == 0;
}

DBError DBStore::failure(const QSqlError& error, const QString& what) const {
    DBError e = classify(error, what);
    if (e.kind != DBError::Kind::cannotOpen && e.kind != DBError::Kind::ioError) {
        return e;
    }
    // SQLite's own words ("unable to open database file", "disk I/O error") do not
    // say why; the system's error and the folder do. A connection that failed to
    // open is gone with its error, but a lack of descriptors is still there.
    const int errnum = systemErrno();
    const QString reason =
        errnum != 0 ? FileProblem::systemText(errnum) : FileProblem::descriptorProblem();
    if (!reason.isEmpty()) {
        e.description += QStringLiteral(" (%1)").arg(reason);
    }
    const QString folder = FileProblem::folderProblem(QFileInfo(m_path).absolutePath());
    if (!folder.isEmpty()) {
        e.description += QStringLiteral("; ") + folder;
    }
    return e;
}

std::optional<DBError> DBStore::validateOrCreate() {
    QSqlQuery q(m_db);
    // The driver opens any file without complaint; the first read tells whether it is
    // a database at all.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next()) {
        // SQLite reads the file and opens its companions only now: what stops it
        // shows here.
        DBError e = failure(q.lastError(), QStringLiteral("Cannot open the store %1").arg(m_path));
        if (e.kind == DBError::Kind::notADatabase) {
            e.description = QStringLiteral("The store %1 is not a readable SQLite database (%2).")
                                .arg(m_path, q.lastError().databaseText());
        }
        return e;
    }
    const qlonglong objectCount = q.value(0).toLongLong();
    q.finish();

    if (objectCount != 0) {
        if (!q.exec(QStringLiteral("PRAGMA user_version")) || !q.next()) {
            return failure(q.lastError(), QStringLiteral("Cannot read the store's version"));
        }
        const int version = q.value(0).toInt();
        q.finish();
        QString storedSchema;
        QString storedVersion;
        if (q.exec(QStringLiteral("SELECT \"key\", \"value\" FROM \"%1\"").arg(metadataTable))) {
            while (q.next()) {
                if (q.value(0).toString() == QLatin1StringView("schema")) {
                    storedSchema = q.value(1).toString();
                } else if (q.value(0).toString() == QLatin1StringView("version")) {
                    storedVersion = q.value(1).toString();
                }
            }
        } else if ((q.lastError().nativeErrorCode().toInt() & 0xFF) != sqliteError) {
            // Only a missing table says the store is not ours; a busy store, a damaged
            // page or an I/O error is classified as such (an I/O error must not lead
            // to the store being recreated).
            return failure(q.lastError(), QStringLiteral("Cannot read the store's schema"));
        }
        q.finish();
        const QString expected = DBSchemaV1::versionIdentifier.toString();
        if (storedSchema != QLatin1StringView("DBSchemaV1")) {
            return DBError{DBError::Kind::incompatibleSchema,
                           QStringLiteral("The store %1 holds no DBSchemaV1 schema (a database "
                                          "of another program or a damaged store).")
                               .arg(m_path)};
        }
        // Either mark alone says another version: the version text, and the
        // number SQLite keeps in the file's header.
        if (version != userVersion || storedVersion != expected) {
            QString stored = storedVersion.isEmpty() ? QString::number(version) : storedVersion;
            if (!storedVersion.isEmpty() && version != userVersion) {
                stored += QStringLiteral(" (version number %1)").arg(version);
            }
            return DBError{DBError::Kind::incompatibleSchema,
                           QStringLiteral("The store %1 holds schema version %2; this program "
                                          "reads only version %3 and has no migration.")
                               .arg(m_path, stored, expected)};
        }
    }

    // WAL before any table is written, so a new store never uses another journal.
    if (!q.exec(QStringLiteral("PRAGMA journal_mode = WAL")) || !q.next()) {
        return failure(q.lastError(), QStringLiteral("Cannot switch the store to WAL mode"));
    }
    if (q.value(0).toString().compare(QLatin1StringView("wal"), Qt::CaseInsensitive) != 0) {
        return DBError{DBError::Kind::busy,
                       QStringLiteral("The store %1 cannot use WAL mode now (journal mode %2).")
                           .arg(m_path, q.value(0).toString())};
    }
    q.finish();
    if (!q.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
        return failure(q.lastError(), QStringLiteral("Cannot enable foreign keys"));
    }
    q.finish();

    if (objectCount == 0) {
        if (auto error = createSchema()) {
            return error;
        }
    }

    // Every table must hold every column of the schema. (A SELECT is no proof: SQLite
    // reads a double-quoted name that matches no column as a text literal.)
    for (DBEntityKind kind : DBSchemaV1::models) {
        const DBEntityInfo& info = DBStoreMapping::info(kind);
        if (!q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?)"))) {
            return failure(q.lastError(), QStringLiteral("Cannot read the store's tables"));
        }
        q.addBindValue(info.table);
        if (!q.exec()) {
            return failure(q.lastError(), QStringLiteral("Cannot read the store's tables"));
        }
        QSet<QString> columns;
        while (q.next()) {
            columns.insert(q.value(0).toString());
        }
        q.finish();
        QStringList expected{QStringLiteral("pk")};
        for (const auto& r : info.toOne) {
            expected << QString::fromLatin1(r.property);
        }
        for (const auto& f : info.fields) {
            expected << QString::fromLatin1(f.name);
        }
        for (const QString& column : expected) {
            if (!columns.contains(column)) {
                return DBError{DBError::Kind::incompatibleSchema,
                               QStringLiteral("The store %1 does not match schema version 1.0.0: "
                                              "table %2 has no column %3.")
                                   .arg(m_path, info.table, column)};
            }
        }
    }
    return std::nullopt;
}

std::optional<DBError> DBStore::createSchema() {
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return failure(q.lastError(), QStringLiteral("Cannot create the store's schema"));
    }
    QStringList statements;
    statements << QStringLiteral("CREATE TABLE \"%1\" (\"key\" TEXT PRIMARY KEY, \"value\" TEXT "
                                 "NOT NULL)")
                      .arg(metadataTable);
    for (DBEntityKind kind : DBSchemaV1::models) {
        statements << DBStoreMapping::createTableSql(kind);
        statements << DBStoreMapping::createIndexSql(kind);
    }
    statements << QStringLiteral("PRAGMA user_version = %1").arg(userVersion);
    for (const QString& sql : statements) {
        if (!q.exec(sql)) {
            DBError e = failure(q.lastError(), QStringLiteral("Cannot create the store's schema"));
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
            return e;
        }
    }
    QStringList models;
    for (DBEntityKind kind : DBSchemaV1::models) {
        models << QLatin1StringView(DBSchemaV1::entityName(kind));
    }
    const std::pair<QString, QString> metadata[] = {
        {QStringLiteral("schema"), QStringLiteral("DBSchemaV1")},
        {QStringLiteral("version"), DBSchemaV1::versionIdentifier.toString()},
        {QStringLiteral("configuration"), m_configurationName},
        {QStringLiteral("models"), models.join(QLatin1Char(','))},
    };
    for (const auto& [key, value] : metadata) {
        q.prepare(QStringLiteral("INSERT INTO \"%1\" (\"key\", \"value\") VALUES (?, ?)")
                      .arg(metadataTable));
        q.addBindValue(key);
        q.addBindValue(value);
        if (!q.exec()) {
            DBError e = failure(q.lastError(), QStringLiteral("Cannot create the store's schema"));
            QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
            return e;
        }
    }
    if (!q.exec(QStringLiteral("COMMIT"))) {
        DBError e = failure(q.lastError(), QStringLiteral("Cannot create the store's schema"));
        QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"));
        return e;
    }
    return std::nullopt;
}
