#pragma once

#include <QString>

class QLineEdit;

// Sizes a text field to its content: the width that shows `sample` in the
// field's own font and style, frame and margins included, with room for the
// cursor.
class FieldWidth {
public:
    static int fitting(const QLineEdit* field, const QString& sample);
    // Gives `field` that width, fixed.
    static void fit(QLineEdit* field, const QString& sample);
};
