#pragma once

class DBModelContext;

namespace DBSchemaV1 {
class DBModelMacro;
class DBModelPanel;
class DBModelRequest;
} // namespace DBSchemaV1

// What the panel's two add sheets share: whether a record is on the panel
// already, and appending an item for it.
class PanelMembership {
public:
    static bool contains(const DBSchemaV1::DBModelPanel& panel,
                         const DBSchemaV1::DBModelRequest& request);
    static bool contains(const DBSchemaV1::DBModelPanel& panel,
                         const DBSchemaV1::DBModelMacro& macro);

    // Appends an item running `request` or `macro`, numbered by the count of
    // items. Nothing when the panel or the record has been deleted (an item
    // saved without them would make every later save of the context fail) or
    // the record is on the panel already (a second click before its row has
    // gone).
    static void append(DBModelContext& context, DBSchemaV1::DBModelPanel& panel,
                       DBSchemaV1::DBModelRequest* request, DBSchemaV1::DBModelMacro* macro);
};
