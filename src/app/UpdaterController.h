// The application's one point of contact with its update checker. Start-up
// creates the process-wide instance (shared()) after the store, the engine
// and the start-up lines, before any window; "Check for Updates…" asks it
// for a check. A check reads the feed named by the user default
// "updateFeedURL" (by default on the product's site) and shows its outcome
// in a window of its own. Nothing is checked unless asked, so a launch sends
// nothing over the network.
#pragma once

#include "app/UpdateCheckWindow.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;
class UpdateChecker;

class UpdaterController : public QObject {
    Q_OBJECT

public:
    static inline const QString feedKey = QStringLiteral("updateFeedURL");

    // The one instance, created at its first use (it belongs to the
    // application object and lives until the application ends).
    static UpdaterController& shared();
    // Whether shared() has created the instance.
    static bool exists();

    explicit UpdaterController(QObject* parent = nullptr);
    ~UpdaterController() override;

    // Starts a check now and shows its window. While a check runs, asking
    // again only brings its window forward.
    void checkForUpdates();

    // The feed's address: the user default "updateFeedURL" as written
    // (without surrounding blanks), else the product's own.
    static QString feedAddress();

    UpdateChecker& checker() const { return *m_checker; }
    // The window of the latest check while it is open.
    UpdateCheckWindow* window() const { return m_window; }
    // The checks started by this instance.
    int checksStarted() const { return m_checksStarted; }

signals:
    // A new check window, before it is first shown (the shell gives it the
    // application's shortcuts).
    void windowCreated(QWidget* window);

private:
    UpdateChecker* m_checker;
    QPointer<UpdateCheckWindow> m_window;
    int m_checksStarted = 0;
};
