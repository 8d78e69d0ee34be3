#include "model/MemberOrder.h"

bool MemberOrder::madeBefore(const DBEntity& a, const DBEntity& b) {
    const DBPersistentId idA = a.persistentId();
    const DBPersistentId idB = b.persistentId();
    if (idA.isTemporary() != idB.isTemporary()) {
        return !idA.isTemporary();
    }
    // Temporary rows count down from -1 as objects are created.
    return idA.isTemporary() ? idA.row > idB.row : idA.row < idB.row;
}
