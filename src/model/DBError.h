#pragma once

// Failures of the store travel as values: a DBError names its kind and carries
// an English description; DBResult<T> holds either a value or a DBError.

#include <QString>

#include <utility>
#include <variant>

struct DBError {
    enum class Kind {
        // The file exists but is not a readable SQLite database (garbage, damaged).
        notADatabase,
        // The file is a database of another schema or another schema version.
        incompatibleSchema,
        // The store is locked or busy in another connection or process. Not a damaged
        // store: recovery must never delete it.
        busy,
        // The file or its folder cannot be opened or created (permissions, missing path).
        cannotOpen,
        // A read or write of the store failed for another reason.
        ioError,
        // A stored value is outside the range of its property.
        invalidValue,
        // An object cannot be saved as it stands (a required relationship is missing,
        // or it refers to an object of another context or a deleted object).
        validationFailed,
        // A unique or foreign-key rule of the store refused the change.
        constraintViolation,
        // The container was closed.
        closed,
    };

    Kind kind = Kind::ioError;
    QString description;

    // True only for failures that say the file can never be opened as it stands
    // (not a database, or another schema); a busy store is not one of them.
    bool isUnopenableStore() const {
        return kind == Kind::notADatabase || kind == Kind::incompatibleSchema;
    }
};

// The result of a store operation: a value, or the failure.
template <class T> class DBResult {
public:
    DBResult(T value)
        : m_state(std::in_place_index<0>, std::move(value)) {}
    DBResult(DBError error)
        : m_state(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(m_state); }
    const T& value() const& { return std::get<0>(m_state); }
    T&& value() && { return std::get<0>(std::move(m_state)); }
    const DBError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, DBError> m_state;
};

// The result of an operation without a value (save).
using DBStatus = DBResult<std::monostate>;
inline DBStatus dbSuccess() {
    return DBStatus(std::monostate{});
}
