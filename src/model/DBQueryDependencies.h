#pragma once

// What a live query reads, declared where the query is created: the properties its
// predicate, sort order and display read, as paths from the query's entity.
//
//   "name"                        a property of the row's own object
//   "device"                      which Device the row points at (and whether any)
//   "device.name"                 the name of that Device
//   "items"                       the members of a to-many relationship
//   "items.request.device.name"   through a to-many relationship and on
//
// A path through a relationship covers every step on its way ("device.name" also
// covers "device"). The query then re-evaluates only for inserts and deletes of its
// own entity and for changes along these paths, and repaints exactly the rows that
// reach a changed object. With nothing declared, every change may matter (see
// DBQueryModel).

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <utility>

// A path through relationships from the names of its steps:
// dbPath(DBModelRequest::Property::device, DBModelDevice::Property::name) is "device.name".
template <class... Names> QByteArray dbPath(const char* first, Names... rest) {
    QByteArray path(first);
    ((path += '.', path += rest), ...);
    return path;
}

class DBQueryDependencies {
public:
    // Nothing declared.
    DBQueryDependencies() = default;
    // Each path a property name of the entity's Property, or a dbPath.
    DBQueryDependencies(std::initializer_list<QByteArray> paths)
        : m_paths(paths)
        , m_declared(true) {}
    explicit DBQueryDependencies(QList<QByteArray> paths)
        : m_paths(std::move(paths))
        , m_declared(true) {}

    bool isDeclared() const { return m_declared; }
    const QList<QByteArray>& paths() const { return m_paths; }

private:
    QList<QByteArray> m_paths;
    bool m_declared = false;
};
