// Labels that show their text as plain text, never as rich text: what comes
// from a device or the store, and the fixed texts beside it.
#pragma once

#include "widgets/TextStyles.h"

#include <QString>

#include <optional>

class QLabel;
class QWidget;

class PlainLabel {
public:
    // What a wrapped line adds to its font: bold or italic, its size unchanged.
    enum class Emphasis { none, bold, italic };

    static QLabel* create(const QString& text = {}, QWidget* parent = nullptr);
    // A form row's label with `field` as its buddy (its mnemonic and the
    // label a screen reader gives the field).
    static QLabel* forField(const QString& text, QWidget* field, QWidget* parent = nullptr);
    // A line of the information windows: it wraps within the window's width,
    // in `style`'s font (TextStyles) when one is given, with `emphasis` on top.
    static QLabel* wrapped(const QString& text, QWidget* parent,
                           std::optional<TextStyle> style = std::nullopt,
                           Emphasis emphasis = Emphasis::none);
};
