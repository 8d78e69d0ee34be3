// Brings back at the next launch the windows that were open when the
// program ended, with their values and their places. The record is kept
// current while the program runs (WindowRestorationKeeper) and taken once
// more at Quit, before any window closes. Only the windows and window groups
// named restorable are recorded. Windows reopen through the registry in the
// order they were opened, and the one that was active comes forward last.
//
// Kept in QSettings under "restoredWindows", one entry per window: "kind"
// ("window" or "group"), "name", "value" (a group window's value), "geometry"
// (QWidget::saveGeometry) and "active".
#pragma once

#include <QStringList>

class WindowRegistry;

class WindowRestoration {
public:
    static inline const QString settingsKey = QStringLiteral("restoredWindows");

    WindowRestoration(QStringList restorableWindows, QStringList restorableGroups);

    // Records the restorable windows open now in place of any earlier record.
    // A window closed but not yet deleted is not open.
    void record(const WindowRegistry& registry) const;
    // Reopens the recorded windows. Entries that cannot be read, or name a
    // window that is not restorable, are skipped. The record stays until the
    // next one replaces it, so an end right after the launch still finds it.
    // Returns the number of windows opened.
    int restore(WindowRegistry& registry) const;

private:
    bool isRestorable(bool isGroup, const QString& name) const;

    QStringList m_windows;
    QStringList m_groups;
};
