// The Modbus Function manager: the supported Functions by code and the
// selected one's form. Functions are neither added nor deleted here.
#pragma once

#include "editors/ManagerWindow.h"

namespace DBSchemaV1 {
class DBModelFunction;
}

class Functions : public ManagerWindow {
    Q_OBJECT
public:
    static inline const QString sceneTitle = QStringLiteral("Modbus Function manager");

    explicit Functions(DBModelContext& context, QWidget* parent = nullptr);

    DBSchemaV1::DBModelFunction* selectedFunction() const;
};
