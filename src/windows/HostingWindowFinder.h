// Tells a window's content about its hosting top-level window: windowKnown()
// once per distinct window, when that window is first shown, and
// windowWillClose() when a close of it has been accepted.
//
// Neither fires for a minimise, a refused close, or the hide and show that
// changing the window's flags causes (see WindowLevel). When the content moves
// into another top-level window the finder follows it.
//
//     auto* finder = new HostingWindowFinder(centralWidget);
//     connect(finder, &HostingWindowFinder::windowKnown, this, &MyWindow::windowKnown);
//     connect(finder, &HostingWindowFinder::windowWillClose, this, &MyWindow::closing);
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class HostingWindowFinder : public QObject {
    Q_OBJECT
public:
    // Watches `content`'s window; owned by `content`.
    explicit HostingWindowFinder(QWidget* content);

    // The window last reported by windowKnown(), or nullptr.
    QWidget* knownWindow() const { return m_known; }

signals:
    void windowKnown(QWidget* window);
    void windowWillClose();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Moves the observation to the content's current top-level window.
    void follow();
    void reportShown();

    QPointer<QWidget> m_content;
    QPointer<QWidget> m_watched; // the window whose events are filtered
    QPointer<QWidget> m_known;
    // A close event reached the window and nothing has run since: the hide
    // that follows at once is that close being carried out.
    bool m_closePending = false;
};
