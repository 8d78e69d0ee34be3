// Acts once, at the first time the application is active: asks for the
// Welcome window when it should show at start-up. Later activations (after
// the application was in the background) do nothing.
//
//     FirstActivationObserver observer(showWelcome, openWelcome);
//     observer.watch();   // follows the application's state, and acts now when active
#pragma once

#include <QObject>

#include <functional>

class FirstActivationObserver : public QObject {
    Q_OBJECT

public:
    FirstActivationObserver(std::function<bool()> showWelcome, std::function<void()> openWelcome,
                            QObject* parent = nullptr);

    // Follows QGuiApplication::applicationStateChanged and handles the state
    // the application is in now.
    void watch();
    // One change of the application's state.
    void handle(Qt::ApplicationState state);

    bool hasHandledInitialActivation() const { return m_handled; }

private:
    std::function<bool()> m_showWelcome;
    std::function<void()> m_openWelcome;
    bool m_handled = false;
};
