// One category of a Read Device Identification result: its heading, then the
// objects read (label and value, values selectable), and for a category that
// stopped early the failure line. A category that failed outright shows only
// the failure line.
#pragma once

#include "engine/DeviceIdentificationCategoryOutcome.h"

#include <QWidget>

class DeviceIdentificationCategoryView : public QWidget {
    Q_OBJECT
public:
    static constexpr int labelWidth = 155;

    DeviceIdentificationCategoryView(const QString& title,
                                     const DeviceIdentificationCategoryOutcome& outcome,
                                     QWidget* parent = nullptr);
};
