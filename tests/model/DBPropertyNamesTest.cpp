// The property names that views follow and queries declare are the entities'
// Property constants. Each must name a property of its entity as the store
// maps it (a column or a relationship): a renamed property whose constant
// was left behind fails here, not silently in a view that stops following.
#include "model/DBDependencyTracker.h"
#include "model/DBSchemaV1.h"
#include "model/DBStoreMapping.h"

#include <gtest/gtest.h>

#include <QSet>

#include <iterator>

using namespace DBSchemaV1;

namespace {

struct EntityNames {
    DBEntityKind kind;
    QList<const char*> names;
};

template <class T> EntityNames namesOf() {
    return {T::kind, QList<const char*>(std::begin(T::Property::all), std::end(T::Property::all))};
}

QList<EntityNames> everyEntity() {
    return {namesOf<DBModelApp>(),   namesOf<DBModelDevice>(),   namesOf<DBModelFunction>(),
            namesOf<DBModelMacro>(), namesOf<DBModelRequest>(),  namesOf<DBModelMacroRequest>(),
            namesOf<DBModelPanel>(), namesOf<DBModelPanelItem>()};
}

bool resolves(DBEntityKind kind, const QByteArray& path) {
    return DBDependencyTracker(kind, DBQueryDependencies({path})).isDeclared();
}

} // namespace

TEST(DBPropertyNamesTest, EveryConstantNamesAPropertyOfItsEntity) {
    for (const EntityNames& entity : everyEntity()) {
        for (const char* name : entity.names) {
            EXPECT_TRUE(resolves(entity.kind, name)) << entityName(entity.kind) << "." << name;
        }
    }
}

TEST(DBPropertyNamesTest, EveryStoredPropertyHasItsConstant) {
    for (const EntityNames& entity : everyEntity()) {
        const DBEntityInfo& info = DBStoreMapping::info(entity.kind);
        QSet<QByteArray> constants;
        for (const char* name : entity.names) {
            constants.insert(name);
        }
        QList<QByteArray> stored;
        for (const auto& one : info.toOne) {
            stored.append(one.property);
        }
        for (const auto& many : info.toMany) {
            stored.append(many.property);
        }
        for (const auto& field : info.fields) {
            stored.append(field.name);
        }
        for (const QByteArray& name : stored) {
            EXPECT_TRUE(constants.contains(name)) << entityName(entity.kind) << "." << name.data();
        }
        EXPECT_EQ(constants.size(), stored.size()) << entityName(entity.kind);
    }
}

// A write names its property by the constant; the change is recorded in that
// property's column, also when the name comes spelt out, and nowhere for a
// name that is no column (a to-many relationship, a misspelling).
TEST(DBPropertyNamesTest, EachConstantFindsItsOwnColumn) {
    for (const EntityNames& entity : everyEntity()) {
        const DBEntityInfo& info = DBStoreMapping::info(entity.kind);
        QList<QByteArray> columns;
        for (const auto& one : info.toOne) {
            columns.append(one.property);
        }
        while (columns.size() < DBStoreMapping::toOneBits) {
            columns.append(QByteArray());
        }
        for (const auto& field : info.fields) {
            columns.append(field.name);
        }
        for (const char* name : entity.names) {
            const int bit = DBStoreMapping::columnBit(entity.kind, name);
            const QByteArray copy(name); // the same text at another address
            EXPECT_EQ(DBStoreMapping::columnBit(entity.kind, copy.constData()), bit) << name;
            EXPECT_EQ(bit < 0 ? QByteArray() : columns.value(bit),
                      columns.contains(name) ? QByteArray(name) : QByteArray())
                << entityName(entity.kind) << "." << name;
        }
        EXPECT_EQ(DBStoreMapping::columnBit(entity.kind, "noSuchProperty"), -1);
    }
}

TEST(DBPropertyNamesTest, PathsFromConstantsResolveAndAMisspeltNameDoesNot) {
    using R = DBModelRequest::Property;
    EXPECT_TRUE(resolves(DBEntityKind::request, dbPath(R::device, DBModelDevice::Property::name)));
    EXPECT_TRUE(resolves(DBEntityKind::panel,
                         dbPath(DBModelPanel::Property::items, DBModelPanelItem::Property::request,
                                R::device, DBModelDevice::Property::name)));
    EXPECT_EQ(dbPath(R::function, DBModelFunction::Property::requestType), "function.requestType");
    EXPECT_FALSE(resolves(DBEntityKind::request, "devices"));
    EXPECT_FALSE(resolves(DBEntityKind::request, dbPath(R::device, "nme")));
}

TEST(DBPropertyNamesTest, TheRequestTypeIsReadOrWriteExactly) {
    const struct {
        const char* type;
        bool read;
        bool write;
    } cases[] = {{"Read", true, false},   {"Write", false, true},   {"read", false, false},
                 {"WRITE", false, false}, {"Write ", false, false}, {"", false, false}};
    for (const auto& c : cases) {
        DBModelFunction function(true, true, QStringLiteral("F"), 3, QString::fromLatin1(c.type),
                                 {}, {});
        EXPECT_EQ(function.isRead(), c.read) << c.type;
        EXPECT_EQ(function.isWrite(), c.write) << c.type;
        DBModelRequest request(true, QStringLiteral("R"), QStringLiteral("R"));
        EXPECT_FALSE(request.hasReadFunction() || request.hasWriteFunction()) << "no Function";
    }
}
