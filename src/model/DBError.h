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
        // The store cannot be opened or read at all, for a reason outside its content:
        // permissions, a store or companion that is not a regular file, a folder that
        // cannot be made or written, too few file descriptors, no SQLite driver.
        cannotOpen,
        // A read or write of the store failed for another reason (an I/O error, a full
        // disk).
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
        // The row a change was to be written to is no longer in the store: another
        // program deleted it.
        rowGone,
    };

    Kind kind = Kind::ioError;
    QString description;

    // The one rule for replacing a store: true only when the store was opened and
    // read and holds something this program can never use (not a database, damaged
    // by SQLite's own checks, another schema or version). A store that could not be
    // opened or read at all, or is busy, may hold the user's data intact: false.
    bool mayRecreateStore() const {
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
    // By value: a reference into a temporary result would dangle where the
    // result dies first, as in `for (auto* x : ctx.fetch<T>().value())`.
    T value() && { return std::get<0>(std::move(m_state)); }
    const DBError& error() const { return std::get<1>(m_state); }

private:
    std::variant<T, DBError> m_state;
};

// The result of an operation without a value (save).
using DBStatus = DBResult<std::monostate>;
inline DBStatus dbSuccess() {
    return DBStatus(std::monostate{});
}
