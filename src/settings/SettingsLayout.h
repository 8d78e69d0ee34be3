// The pieces both settings forms are built from: a bold section heading and
// a title-less group box inset from the form's sides.
#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QVBoxLayout;
class QWidget;

class SettingsLayout {
public:
    // The form's own stack: leading-aligned, from the form's top edge.
    static QVBoxLayout* formStack(QWidget* form);
    // A bold heading with space above it and an inset on its leading side.
    static QLabel* addHeading(QVBoxLayout* stack, const QString& text);
    // A group box inset on both sides; returns the layout its rows go into.
    static QVBoxLayout* addGroup(QVBoxLayout* stack);
    // The font of headings and other bold texts of the settings window.
    static QFont boldFont();
};
