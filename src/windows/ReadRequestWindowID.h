// The value that names a results window: the requestID of the Request it
// shows. Two values are equal when their requestIDs are, so a Request has at
// most one results window. Serialised as {"requestID":"<UUID>"}, the key under
// which the registry keeps the window.
#pragma once

#include <QHashFunctions>
#include <QString>
#include <QUuid>

#include <optional>

struct ReadRequestWindowID {
    QUuid requestID;

    friend bool operator==(const ReadRequestWindowID&, const ReadRequestWindowID&) = default;

    // {"requestID":"<UUID in upper case>"}, compact.
    QString toJson() const;
    // The value of a serialised form (other keys are ignored); none when there
    // is no "requestID" holding a UUID.
    static std::optional<ReadRequestWindowID> fromJson(const QString& json);
};

inline size_t qHash(const ReadRequestWindowID& id, size_t seed = 0) {
    return qHash(id.requestID, seed);
}

template <> struct std::hash<ReadRequestWindowID> {
    size_t operator()(const ReadRequestWindowID& id) const noexcept { return qHash(id); }
};
