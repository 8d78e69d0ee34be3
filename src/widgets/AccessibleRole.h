// The role a screen reader announces for a widget whose class Qt gives none
// of its own: a plain QWidget is exposed as a "filler", which screen readers
// skip or read as nothing, and a read-only QTextEdit as an unnamed text. Such
// a widget is read as `role` with its accessible name (and description)
// instead, and no text of its own.
//
//     AccessibleRole::set(handle, QAccessible::Button);
//     AccessibleRole::set(title, QAccessible::Heading, AccessibleRole::Parts::hidden);
#pragma once

#include <QAccessible>

class QWidget;

class AccessibleRole {
public:
    // Whether the widget's child widgets are read as its parts (a group's
    // controls), or hidden (a text view's viewport and scroll bars).
    enum class Parts { shown, hidden };

    // From now on; replaces an interface Qt made for the widget before.
    static void set(QWidget* widget, QAccessible::Role role, Parts parts = Parts::shown);
};
