// The one order of a to-many relationship's members that every window shares:
// the order in which the members were made. Saved members come first, by
// their store row (rows are handed out in creation order); members not saved
// yet follow in the order they were created. The context itself hands members
// out in load order, which differs between runs and between windows.
//
//     QList<DBModelPanelItem*> items = DBStoredOrder::bySequence(panel->items());
#pragma once

#include "model/DBEntity.h"

#include <QList>

#include <algorithm>

class DBStoredOrder {
public:
    // Whether `a` was made before `b`.
    static bool before(const DBEntity& a, const DBEntity& b);

    // The members in the order they were made.
    template <class T> static QList<T*> sorted(QList<T*> members) {
        std::stable_sort(members.begin(), members.end(),
                         [](const T* a, const T* b) { return before(*a, *b); });
        return members;
    }

    // The members in ascending sequence; equal numbers in the order they were
    // made. For Macro steps and panel items.
    template <class T> static QList<T*> bySequence(QList<T*> members) {
        std::stable_sort(members.begin(), members.end(), [](const T* a, const T* b) {
            if (a->sequence() != b->sequence()) {
                return a->sequence() < b->sequence();
            }
            return before(*a, *b);
        });
        return members;
    }
};
