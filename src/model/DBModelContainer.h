#pragma once

// The model container: one SQLite store file with the schema DBSchemaV1, its
// connection, the windows' shared main context and factory of other contexts.
//
//   auto created = DBModelContainer::create({.storePath = DBModelContainer::defaultStorePath()});
//   if (!created) {
//       // created.error().kind / .description; recover only if mayRecreateStore()
//   }
//   std::unique_ptr<DBModelContainer> container = std::move(created).value();
//   DBModelContext& windows = container->mainContext();   // saved automatically
//   auto seeding = container->makeContext();               // saved explicitly
//
// Creating the container validates the file with real queries: a file that is not
// a database, or holds another schema or version, fails with a description naming
// the cause; a locked store fails as DBError::Kind::busy. The store runs in WAL mode
// (its "-shm" and "-wal" companions exist while it is open) with foreign keys on.
// Everything runs on the thread that created the container.

#include "model/DBError.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class DBModelContext;
class DBStore;
class DBStoreProblems;

struct DBStoreConfiguration {
    QString name = QStringLiteral("ModbusQuillon");
    // The store file; its folder is created when missing.
    QString storePath;
    bool allowsSave = true;
    // How long a statement waits for a lock held by another connection.
    int busyTimeoutMilliseconds = 2000;
    // Delay of the main context's automatic save after a change.
    int autosaveDelayMilliseconds = 1000;
};

class DBModelContainer : public QObject {
    Q_OBJECT
public:
    // The file name of the store in the application support folder.
    static QString storeFileName() { return QStringLiteral("ModbusQuillon.store"); }
    // AppPaths::applicationSupportFolder() + "/ModbusQuillon.store".
    static QString defaultStorePath();

    static DBResult<std::unique_ptr<DBModelContainer>> create(DBStoreConfiguration configuration);

    // Saves the main context when it has changes (automatic saving), then closes.
    ~DBModelContainer() override;

    // The one configuration of this container.
    const DBStoreConfiguration& configuration() const { return m_configuration; }
    // Every configuration of the container: exactly the one above.
    QList<DBStoreConfiguration> configurations() const { return {m_configuration}; }
    // The store file's path, as given in the configuration.
    QString storePath() const { return m_configuration.storePath; }

    // The context the windows share; automatic saving is on.
    DBModelContext& mainContext() { return *m_mainContext; }
    // A new independent context (its own objects; automatic saving off).
    std::unique_ptr<DBModelContext> makeContext();

    // Closes the connection fully (the main context is saved first when it has
    // changes). Afterwards the store files may be deleted; every context reports
    // DBError::Kind::closed. Called by the destructor.
    void close();
    bool isOpen() const;

    // The rows and links that the contexts found and cannot use, this run.
    DBStoreProblems& problems() { return *m_problems; }

    // Internal: the open store, for contexts.
    DBStore* store() const { return m_store.get(); }

private:
    friend class DBModelContext;

    DBModelContainer(DBStoreConfiguration configuration, std::unique_ptr<DBStore> store);

    DBStoreConfiguration m_configuration;
    std::unique_ptr<DBStore> m_store;
    std::unique_ptr<DBStoreProblems> m_problems;
    std::unique_ptr<DBModelContext> m_mainContext;
    QList<QPointer<DBModelContext>> m_contexts; // every context made, for merging saves
};
