/*
 * Creates the container only after its store opens, builds the autosaving main context in the
 * constructor and records every context made, and on close saves the main context's pending edits
 * before closing the store.
 */
#include "model/DBModelContainer.h"

#include "logging/AppPaths.h"
#include "model/DBModelContext.h"
#include "model/DBStore.h"
#include "model/DBStoreProblems.h"

QString DBModelContainer::defaultStorePath() {
    return AppPaths::applicationSupportFolder() + QLatin1Char('/') + storeFileName();
}

DBResult<std::unique_ptr<DBModelContainer>>
DBModelContainer::create(DBStoreConfiguration configuration) {
    // A store that cannot be opened or validated returns its error, and no container is made.
    auto store = DBStore::open(configuration);
    if (!store) {
        return store.error();
    }
    return std::unique_ptr<DBModelContainer>(
        new DBModelContainer(std::move(configuration), std::move(store).value()));
}

DBModelContainer::DBModelContainer(DBStoreConfiguration configuration,
                                   std::unique_ptr<DBStore> store)
    : m_configuration(std::move(configuration))
    , m_store(std::move(store))
    , m_problems(std::make_unique<DBStoreProblems>()) {
    m_mainContext.reset(new DBModelContext(this, true, m_configuration.autosaveDelayMilliseconds));
    m_contexts.append(m_mainContext.get());
}

DBModelContainer::~DBModelContainer() {
    close();
}

std::unique_ptr<DBModelContext> DBModelContainer::makeContext() {
    std::unique_ptr<DBModelContext> context(
        new DBModelContext(this, false, m_configuration.autosaveDelayMilliseconds));
    // Entries of destroyed contexts have turned null through QPointer; dropping them keeps the
    // list from growing with every context made.
    m_contexts.removeAll(nullptr);
    m_contexts.append(context.get());
    return context;
}

void DBModelContainer::close() {
    // A second call, as from the destructor after an explicit close, does nothing.
    if (!m_store || !m_store->isOpen()) {
        return;
    }
    // A normal close ends like a quit: the windows' edits are saved.
    if (m_mainContext && m_mainContext->autosaveEnabled() && m_mainContext->hasChanges()) {
        m_mainContext->autosaveNow();
    }
    m_store->close();
}

bool DBModelContainer::isOpen() const {
    return m_store && m_store->isOpen();
}
