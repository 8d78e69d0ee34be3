/*
 * Holds a widget at one width and at its layout's height for that width: apply() makes a sizer
 * owned by the widget, installs it as the widget's event filter and sizes at once; each later
 * layout, font or style event queues one deferred update().
 */
#include "app/FixedWidthSizer.h"

#include <QEvent>
#include <QLayout>
#include <QTimer>
#include <QWidget>

FixedWidthSizer::FixedWidthSizer(QWidget* widget, int width)
    : QObject(widget)
    , m_widget(widget)
    , m_width(width) {}

void FixedWidthSizer::apply(QWidget* widget, int width) {
    auto* sizer = new FixedWidthSizer(widget, width);
    widget->installEventFilter(sizer);
    sizer->update();
}

void FixedWidthSizer::update() {
    // Cleared first, so an event raised during this update can queue the next one.
    m_updateQueued = false;
    const QLayout* layout = m_widget->layout();
    if (layout == nullptr) {
        m_widget->setFixedWidth(m_width);
        return;
    }
    // Layouts with height-for-width (wrapped text) are asked for their height at m_width; any
    // other layout gives its preferred height.
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(m_width)
                                                   : layout->totalSizeHint().height();
    // Resizes only when a bound differs, so a repeated update with the same result leaves the
    // widget untouched.
    if (m_widget->minimumSize() != QSize(m_width, height) ||
        m_widget->maximumSize() != QSize(m_width, height)) {
        m_widget->setFixedSize(m_width, height);
    }
}

bool FixedWidthSizer::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_widget && !m_updateQueued &&
        (type == QEvent::LayoutRequest || type == QEvent::FontChange ||
         type == QEvent::StyleChange)) {
        // Once the layout and the children have taken the change.
        m_updateQueued = true;
        QTimer::singleShot(0, this, &FixedWidthSizer::update);
    }
    // Never consumes the event; the widget still handles it.
    return false;
}
