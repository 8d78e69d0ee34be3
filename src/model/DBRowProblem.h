#pragma once

// A stored row, or one link of it, that this program cannot use as it stands:
// a value outside its property's type or range (written by hand, by another
// tool or by a later version), or a link to a row that is not in the store.
// Such a row is left out of every fetch and never written; such a link keeps
// its stored value.

#include "model/DBEntity.h"

#include <QString>

struct DBRowProblem {
    enum class Kind {
        // The row cannot be read: it is left out.
        unreadableRow,
        // The row is read, but a link of it names a row that is not in the store.
        missingLinkTarget,
    };

    Kind kind = Kind::unreadableRow;
    DBEntityKind entity = DBEntityKind::app;
    qint64 row = 0;
    // The column that cannot be read, or the link.
    QString column;
    // The stored value, printable and shortened (DBStoreMapping::valueText).
    QString value;
    // Why it cannot be used, in English, without a full stop.
    QString why;
    // For a link: the entity it names.
    DBEntityKind linkTarget = DBEntityKind::app;

    // One line for the logs: table, row, column, value and why.
    QString text() const;
};
