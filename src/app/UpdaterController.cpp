/*
 * Owns one UpdateChecker and at most one UpdateCheckWindow, and passes each result from the
 * checker's finished() to that window. shared() builds the instance on first use under the
 * application object. checkForUpdates() creates the window on demand and starts a check only when
 * none is running. The window's destruction cancels the check, so no result is left waiting for
 * it.
 */
#include "app/UpdaterController.h"

#include "app/AppLinks.h"
#include "app/AppVersion.h"
#include "app/UpdateCheckWindow.h"
#include "app/UpdateChecker.h"
#include "app/WindowRegistry.h"

#include <QCoreApplication>
#include <QSettings>

namespace {

UpdaterController* s_shared = nullptr;

} // namespace

UpdaterController& UpdaterController::shared() {
    // Main thread only, like every use of the controller.
    if (s_shared == nullptr) {
        s_shared = new UpdaterController(QCoreApplication::instance());
        // Clears the pointer when the application object deletes the instance, so exists() turns
        // false and no dangling instance is handed out.
        QObject::connect(s_shared, &QObject::destroyed, [] { s_shared = nullptr; });
    }
    return *s_shared;
}

bool UpdaterController::exists() {
    return s_shared != nullptr;
}

UpdaterController::UpdaterController(QObject* parent)
    : QObject(parent)
    , m_checker(new UpdateChecker(AppVersion::shortVersion(), this)) {
    connect(m_checker, &UpdateChecker::finished, this, [this](const UpdateCheckResult& result) {
        // The window may already be closed; QPointer is then null and the result is dropped.
        if (m_window != nullptr) {
            m_window->showResult(result);
        }
    });
}

UpdaterController::~UpdaterController() {
    delete m_window.data();
}

QString UpdaterController::feedAddress() {
    const QVariant stored = QSettings().value(feedKey);
    // Only an absent key falls back to the default. A stored but blank value yields an empty
    // address, which the checker reports as a failure.
    if (!stored.isValid()) {
        return AppLinks::url(AppLinks::updateFeedPath).toString();
    }
    return stored.toString().trimmed();
}

void UpdaterController::checkForUpdates() {
    if (m_window == nullptr) {
        m_window = new UpdateCheckWindow(AppVersion::shortVersion());
        m_window->setAttribute(Qt::WA_DeleteOnClose);
        // Closing the window abandons its check.
        connect(m_window, &QObject::destroyed, m_checker, &UpdateChecker::cancel);
        emit windowCreated(m_window);
    } else if (m_checker->isChecking()) {
        WindowRegistry::bringForward(m_window);
        return;
    }
    ++m_checksStarted;
    m_window->showChecking();
    m_checker->check(feedAddress());
    WindowRegistry::bringForward(m_window);
}
