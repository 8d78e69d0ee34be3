/*
 * Saves and reloads the open windows as a QSettings array. record() walks the registry's open
 * windows oldest first and writes one entry for each restorable, visible window. restore() reads
 * and validates every entry first, then reopens them in order through the registry. While it does,
 * a temporary windowCreated handler applies each entry's saved geometry. The active window is
 * brought forward last.
 */
#include "app/WindowRestoration.h"

#include "app/WindowRegistry.h"

#include <QSettings>

#include <optional>

namespace {

const QString kindKey = QStringLiteral("kind");
const QString nameKey = QStringLiteral("name");
const QString valueKey = QStringLiteral("value");
const QString geometryKey = QStringLiteral("geometry");
const QString activeKey = QStringLiteral("active");
const QString windowKind = QStringLiteral("window");
const QString groupKind = QStringLiteral("group");

struct Entry {
    bool isGroup = false;
    QString name;
    QString value;
    QByteArray geometry;
    bool active = false;
};

// Any stored type other than text counts as missing. A missing key also gives std::nullopt.
std::optional<QString> text(const QSettings& settings, const QString& key) {
    const QVariant value = settings.value(key);
    if (value.typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return value.toString();
}

// The entry at the settings' current array index, when it names a window.
std::optional<Entry> readEntry(const QSettings& settings) {
    const auto kind = text(settings, kindKey);
    const auto name = text(settings, nameKey);
    // A missing value reads as empty; only the check below decides whether that is allowed.
    const auto value = text(settings, valueKey).value_or(QString());
    if (!kind || !name || name->isEmpty() || (*kind != windowKind && *kind != groupKind)) {
        return std::nullopt;
    }
    Entry entry;
    entry.isGroup = *kind == groupKind;
    entry.name = *name;
    entry.value = value;
    // A group entry needs a value and a single window must have none. For example, kind "group"
    // with value "" gives true == true and is rejected, as is kind "window" with value "42".
    if (entry.isGroup == entry.value.isEmpty()) {
        return std::nullopt;
    }
    // Geometry of any other type is ignored; the empty array left then tells the placing handler
    // to keep the factory's placement.
    const QVariant geometry = settings.value(geometryKey);
    if (geometry.typeId() == QMetaType::QByteArray) {
        entry.geometry = geometry.toByteArray();
    }
    // Compared as text: a missing or unreadable "active" reads as false.
    entry.active = text(settings, activeKey) == QStringLiteral("true");
    return entry;
}

} // namespace

WindowRestoration::WindowRestoration(QStringList restorableWindows, QStringList restorableGroups)
    : m_windows(std::move(restorableWindows))
    , m_groups(std::move(restorableGroups)) {}

bool WindowRestoration::isRestorable(bool isGroup, const QString& name) const {
    return (isGroup ? m_groups : m_windows).contains(name);
}

void WindowRestoration::record(const WindowRegistry& registry) const {
    QSettings settings;
    // Removing the old array first means a shorter record leaves no stale entries past its end.
    settings.remove(settingsKey);
    // Read once, before the loop, so that every entry is compared against the same window.
    const QMainWindow* active = registry.lastActiveWindow();
    settings.beginWriteArray(settingsKey);
    int index = 0;
    for (const WindowRegistry::OpenWindow& open : registry.openWindows()) {
        // A window closed but not yet deleted is hidden; skipping it matches the header's rule
        // that it is not open.
        if (!isRestorable(open.isGroup, open.name) || open.window->isHidden()) {
            continue;
        }
        // The index counts only written entries, so the array has no gaps where windows were
        // skipped.
        settings.setArrayIndex(index++);
        settings.setValue(kindKey, open.isGroup ? groupKind : windowKind);
        settings.setValue(nameKey, open.name);
        settings.setValue(valueKey, open.value);
        settings.setValue(geometryKey, open.window->saveGeometry());
        settings.setValue(activeKey, open.window == active);
    }
    settings.endArray();
    // Written at once, since record() may run at Quit, just before the process ends.
    settings.sync();
}

int WindowRestoration::restore(WindowRegistry& registry) const {
    QSettings settings;
    std::vector<Entry> entries;
    // Every entry is read and the array closed before any window opens, so no settings group is
    // still open while factories and windowCreated handlers run.
    const int size = settings.beginReadArray(settingsKey);
    for (int index = 0; index < size; ++index) {
        settings.setArrayIndex(index);
        if (auto entry = readEntry(settings); entry && isRestorable(entry->isGroup, entry->name)) {
            entries.push_back(std::move(*entry));
        }
    }
    settings.endArray();

    // A window takes its place before it is first shown.
    QByteArray geometry;
    // The handler reads geometry by reference, so each entry's bytes, set just before its window
    // opens, are applied before that window is first shown. A window that was already open emits
    // no windowCreated signal and keeps its place.
    const auto placing = QObject::connect(&registry, &WindowRegistry::windowCreated, &registry,
                                          [&geometry](QMainWindow* window) {
                                              if (!geometry.isEmpty()) {
                                                  window->restoreGeometry(geometry);
                                              }
                                          });
    int opened = 0;
    QMainWindow* active = nullptr;
    for (const Entry& entry : entries) {
        geometry = entry.geometry;
        QMainWindow* window = entry.isGroup ? registry.openGroupWindow(entry.name, entry.value)
                                            : registry.openWindow(entry.name);
        // An unregistered name, or a factory that made nothing, is skipped and not counted.
        if (window == nullptr) {
            continue;
        }
        ++opened;
        // When several entries are marked active, the last one opened wins.
        if (entry.active) {
            active = window;
        }
    }
    // Disconnected so that windows opened later are not placed with the last entry's geometry.
    QObject::disconnect(placing);
    if (active != nullptr) {
        WindowRegistry::bringForward(active);
    }
    return opened;
}
