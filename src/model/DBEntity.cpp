#include "model/DBEntity.h"

#include "model/DBModelContext.h"

#include <QDebug>

#include <atomic>

namespace {
// Temporary rows of objects not yet saved: negative, unique in the process.
std::atomic<qint64> nextTemporaryRow{-1};
} // namespace

DBEntity::DBEntity(DBEntityKind kind)
    : m_kind(kind)
    , m_row(nextTemporaryRow.fetch_sub(1)) {}

DBEntity::~DBEntity() = default;

bool DBEntity::hasChanges() const {
    return m_changed;
}

DBEntity* DBEntity::toOne(int slot) const {
    const ToOneSlot& s = m_toOne[static_cast<size_t>(slot)];
    if (!s.resolved && m_context != nullptr) {
        return m_context->resolveToOne(this, slot);
    }
    return s.target;
}

void DBEntity::setToOne(int slot, DBEntity* target, const char* property) {
    if (target != nullptr && m_context != nullptr && target->m_context != m_context) {
        // Objects of two contexts never point at each other: the store could not
        // keep such a link consistent.
        qWarning() << "DBEntity: refused to set" << property << "to an object of another context";
        return;
    }
    ToOneSlot& s = m_toOne[static_cast<size_t>(slot)];
    // An unresolved slot is compared by row, so that no store read is needed.
    const bool same = s.resolved
                          ? s.target == target
                          : (target != nullptr ? target->m_row == s.storedRow : s.storedRow == 0);
    if (same) {
        return;
    }
    s.target = target;
    s.storedRow = 0;
    s.resolved = true;
    didWrite(property);
}

QList<DBEntity*> DBEntity::toMany(int relationship) const {
    if (m_context == nullptr) {
        return {};
    }
    return m_context->toManyMembers(this, relationship);
}

void DBEntity::didWrite(const char* property) {
    emit propertyChanged(property);
    if (m_context != nullptr) {
        m_context->entityWritten(this, property);
    }
}
