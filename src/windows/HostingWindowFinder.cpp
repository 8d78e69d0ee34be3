#include "windows/HostingWindowFinder.h"

#include <QEvent>
#include <QTimer>

HostingWindowFinder::HostingWindowFinder(QWidget* content)
    : QObject(content)
    , m_content(content) {
    content->installEventFilter(this);
    follow();
    // Already on screen: report from the event loop, once the caller has
    // connected to the signals.
    if (m_watched != nullptr && m_watched->isVisible()) {
        QTimer::singleShot(0, this, [this] {
            if (m_watched != nullptr && m_watched->isVisible()) {
                reportShown();
            }
        });
    }
}

void HostingWindowFinder::follow() {
    QWidget* window = m_content != nullptr ? m_content->window() : nullptr;
    if (window == m_content) {
        // Not inside a window yet (or the content is the window itself, which
        // is watched through the content's own filter).
        window = m_content;
    }
    if (window == m_watched) {
        return;
    }
    if (m_watched != nullptr && m_watched != m_content) {
        m_watched->removeEventFilter(this);
    }
    m_watched = window;
    m_closePending = false;
    if (m_watched != nullptr && m_watched != m_content) {
        m_watched->installEventFilter(this);
    }
}

void HostingWindowFinder::reportShown() {
    if (m_watched == nullptr || !m_watched->isWindow() || m_known == m_watched) {
        return;
    }
    m_known = m_watched;
    emit windowKnown(m_known);
}

bool HostingWindowFinder::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_content && event->type() == QEvent::ParentChange) {
        follow();
        if (m_watched != nullptr && m_watched->isVisible()) {
            reportShown();
        }
    }
    if (watched != m_watched) {
        return false;
    }
    switch (event->type()) {
    case QEvent::Show:
        reportShown();
        break;
    case QEvent::Close:
        // Whether the window accepts the close is known only afterwards: an
        // accepted close hides the window at once, before anything queued.
        m_closePending = true;
        QTimer::singleShot(0, this, [this] { m_closePending = false; });
        break;
    case QEvent::Hide:
        if (m_closePending && m_known == m_watched) {
            m_closePending = false;
            emit windowWillClose();
        }
        break;
    default:
        break;
    }
    return false;
}
