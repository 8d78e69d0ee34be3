// Labels that show their text as plain text, never as rich text: what comes
// from a device or the store, and the fixed texts beside it.
#pragma once

#include <QString>

class QLabel;
class QWidget;

class PlainLabel {
public:
    static QLabel* create(const QString& text = {}, QWidget* parent = nullptr);
    // A form row's label with `field` as its buddy (its mnemonic and the
    // label a screen reader gives the field).
    static QLabel* forField(const QString& text, QWidget* field, QWidget* parent = nullptr);
};
