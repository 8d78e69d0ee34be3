#pragma once

// What a fetch or a live query returns: an optional predicate, sort order and limit.
// Predicates and comparators run on the in-memory objects, so they see unsaved edits.
//
//   DBFetchDescriptor<DBSchemaV1::DBModelRequest> d;
//   d.predicate = [](const auto& r) { return r.enabled(); };
//   d.sortBy = {dbSortBy(&DBSchemaV1::DBModelRequest::name)};
//   d.fetchLimit = 10;

#include <QString>
#include <Qt>

#include <compare>
#include <functional>
#include <optional>
#include <vector>

// Three-way comparison of two objects: negative, zero or positive.
template <class T> using DBComparator = std::function<int(const T&, const T&)>;

template <class T> struct DBFetchDescriptor {
    // Default member initializers, so that a designated initializer may leave
    // any of them out without a warning.
    std::function<bool(const T&)> predicate{}; // empty: every object
    std::vector<DBComparator<T>> sortBy{};     // first comparator first; ties keep store order
    std::optional<qsizetype> fetchLimit{};
};

// A comparator on one property getter, e.g. dbSortBy(&DBModelDevice::name). Texts
// compare as the user's locale sorts them.
template <class T, class R>
DBComparator<T> dbSortBy(R (T::*getter)() const, Qt::SortOrder order = Qt::AscendingOrder) {
    return [getter, order](const T& a, const T& b) {
        const auto va = (a.*getter)();
        const auto vb = (b.*getter)();
        int c = 0;
        if constexpr (std::is_same_v<std::decay_t<decltype(va)>, QString>) {
            c = QString::localeAwareCompare(va, vb);
        } else {
            c = va < vb ? -1 : (vb < va ? 1 : 0);
        }
        return order == Qt::AscendingOrder ? c : -c;
    };
}
