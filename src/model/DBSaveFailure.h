#pragma once

// One change that a save could not store, and why. The object keeps its
// change in memory; the next save tries it again.

#include "model/DBError.h"

#include <QList>
#include <QMetaType>

class DBEntity;

struct DBSaveFailure {
    // Owned by its context; valid as long as the context.
    DBEntity* object = nullptr;
    DBError error;
};
using DBSaveFailures = QList<DBSaveFailure>;

Q_DECLARE_METATYPE(DBSaveFailures)
