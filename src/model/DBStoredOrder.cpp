#include "model/DBStoredOrder.h"

bool DBStoredOrder::before(const DBEntity& a, const DBEntity& b) {
    const qint64 rowA = a.persistentId().row;
    const qint64 rowB = b.persistentId().row;
    const bool savedA = rowA > 0;
    const bool savedB = rowB > 0;
    if (savedA != savedB) {
        return savedA;
    }
    // Temporary rows count down from -1 as objects are created.
    return savedA ? rowA < rowB : rowA > rowB;
}
