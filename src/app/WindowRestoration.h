// Brings back at the next launch the windows that were open when the user
// quit, with their values and their places. The record is taken when the user
// quits or the session ends, before any window closes, and is used once: the
// launch that reads it forgets it, so a window the user closes afterwards
// does not come back. Only the windows and window groups named restorable are
// recorded. Windows reopen through the registry in the order they were
// opened, and the one that was active comes forward last.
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
    void record(const WindowRegistry& registry) const;
    // Reopens the recorded windows and forgets the record. Entries that cannot
    // be read, or name a window that is not restorable, are skipped. Returns
    // the number of windows opened.
    int restore(WindowRegistry& registry) const;

private:
    bool isRestorable(bool isGroup, const QString& name) const;

    QStringList m_windows;
    QStringList m_groups;
};
