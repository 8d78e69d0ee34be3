// Hashing for QUuid keys of standard unordered containers. The engine looks
// identifiers up on every event and reservation; QUuid's ordering is an
// out-of-line call that also asks each side for its variant, a hash is not.
#pragma once

#include <QHash>
#include <QUuid>

#include <cstddef>

struct UuidHash {
    std::size_t operator()(const QUuid& id) const noexcept { return qHash(id); }
};
