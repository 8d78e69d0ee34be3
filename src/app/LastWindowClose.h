// Closing the last window ends the run, so it takes the same saving end as
// Quit: its close waits until QuitSave has committed the focused field and
// saved while the window is still open; when the save fails, the question
// is asked on that window, which stays open unless the user ends anyway.
// A close while the whole run is ending already (a quit closes every window)
// passes.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QuitSave;
class QWidget;

class LastWindowClose : public QObject {
    Q_OBJECT
public:
    // Watches the application's close events while it lives; `ending` tells
    // whether the run is ending already.
    LastWindowClose(QuitSave& save, std::function<bool()> ending);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Whether closing `window` leaves no window whose close would end the run:
    // a visible, top-level, non-transient window that quits on close.
    static bool isLast(const QWidget* window);
    static bool endsTheRun(const QWidget* window);

    QuitSave& m_save;
    std::function<bool()> m_ending;
    // The window whose close has been saved for, closing now.
    QPointer<QWidget> m_passing;
};
