// The order of records listed by name: the user's locale collation through
// one QCollator (building one per comparison is slow), with names the
// collation holds equal set apart by their code points, so the order never
// depends on the collation's ties. Records with equal names keep the query's
// own order.
//
//     DBFetchDescriptor<DBModelDevice> d{.sortBy = {NameOrder::by(&DBModelDevice::name)}};
//     auto devices = NameOrder::liveList<DBModelDevice>(context);
#pragma once

#include "model/DBFetchDescriptor.h"
#include "model/DBQueryModel.h"
#include "widgets/DisplayText.h"

#include <QString>

#include <memory>

class NameOrder {
public:
    // Negative, zero or positive as `a` sorts before, with or after `b`.
    // Main thread only (one shared collator).
    static int compare(const QString& a, const QString& b);

    template <class T> static DBComparator<T> by(QString (T::*name)() const) {
        return [name](const T& a, const T& b) {
            return compare((a.*name)(), (b.*name)());
        };
    }

    // A live list of every record of T by name, showing the name (DisplayText).
    template <class T> static std::unique_ptr<DBQueryModel> liveList(DBModelContext& context) {
        DBFetchDescriptor<T> all;
        all.sortBy = {by(&T::name)};
        return DBQueryModel::create<T>(
            context, all, [](const T& record) { return QVariant(DisplayText::of(record.name())); },
            {T::Property::name});
    }
};
