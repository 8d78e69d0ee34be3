#include "widgets/FittedContentArea.h"

#include "widgets/FocusRing.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>

namespace {

// Content as large as its layout's preferred width and the height the layout
// needs there. Its area sizes it by that hint, so to the area it is a widget
// of fixed size, whose height already follows its width.
class IdealSizeContent final : public QWidget {
public:
    using QWidget::QWidget;

    QSize sizeHint() const override {
        QSize hint = QWidget::sizeHint();
        if (layout() != nullptr && layout()->hasHeightForWidth()) {
            hint.setHeight(layout()->totalHeightForWidth(hint.width()));
        }
        return hint;
    }
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool hasHeightForWidth() const override { return false; }
};

// The area's focus ring, over its content and scroll bars, which cover the
// area itself. Shown only while the area has the focus.
class RingOverlay final : public QWidget {
public:
    explicit RingOverlay(QWidget* area)
        : QWidget(area) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        FocusRing::paint(painter, rect(), palette().color(QPalette::Highlight), 3);
    }
};

} // namespace

FittedContentArea::FittedContentArea(QMainWindow* window)
    : QScrollArea(window)
    , m_window(window)
    , m_ring(new RingOverlay(this)) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes through the content's controls, not through the area around
    // them; the area scrolls to each as it takes the focus. It takes the
    // focus itself only while it scrolls (updateLeastWindowSize).
    setFocusPolicy(Qt::NoFocus);
    // Screen readers hear it as the window's content.
    setAccessibleName(window->windowTitle());
    connect(window, &QWidget::windowTitleChanged, this, &QWidget::setAccessibleName);
    auto* content = new IdealSizeContent(this);
    content->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The area's background, not the viewport's base colour, behind the content.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setWidget(content);
    content->installEventFilter(this);
    window->setCentralWidget(this);
    // The window's least size is set here, bounded by the screen, in place
    // of its layout's (which would be the whole content's, however tall).
    window->layout()->setSizeConstraint(QLayout::SetNoConstraint);
    window->installEventFilter(this);
    fitContent();
}

QSize FittedContentArea::sizeHint() const {
    const int frame = 2 * frameWidth();
    return content()->sizeHint() + QSize(frame, frame);
}

FittedContentArea::Cuts FittedContentArea::cuts() const {
    if (!m_room.isValid()) {
        return {};
    }
    const QSize whole = sizeHint();
    Cuts cuts;
    cuts.down = whole.height() > m_room.height();
    // A vertical scroll bar takes room beside the content.
    const int across = whole.width() + (cuts.down ? verticalScrollBar()->sizeHint().width() : 0);
    cuts.across = across > m_room.width();
    return cuts;
}

QSize FittedContentArea::minimumSizeHint() const {
    QSize least = sizeHint();
    const Cuts cut = cuts();
    if (cut.down) {
        least.rwidth() += verticalScrollBar()->sizeHint().width();
    }
    if (cut.across) {
        least.rheight() += horizontalScrollBar()->sizeHint().height();
    }
    return m_room.isValid() ? least.boundedTo(m_room) : least;
}

void FittedContentArea::focusInEvent(QFocusEvent* event) {
    QScrollArea::focusInEvent(event);
    m_ring->setGeometry(rect());
    m_ring->raise();
    m_ring->show();
}

void FittedContentArea::focusOutEvent(QFocusEvent* event) {
    QScrollArea::focusOutEvent(event);
    m_ring->hide();
}

void FittedContentArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    m_ring->setGeometry(rect());
}

bool FittedContentArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content() && event->type() == QEvent::LayoutRequest) {
        fitContent();
    } else if (watched == m_window &&
               (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show ||
                event->type() == QEvent::ScreenChangeInternal)) {
        updateLeastWindowSize();
    }
    return QScrollArea::eventFilter(watched, event);
}

void FittedContentArea::fitContent() {
    // Until the window shows, its hidden parts do not tell their layouts of
    // their changes, which keep the heights measured for the texts before.
    if (!m_window->isVisible()) {
        for (QLayout* layout : content()->findChildren<QLayout*>()) {
            layout->invalidate();
        }
    }
    const QSize ideal = content()->sizeHint();
    if (!ideal.isValid() || ideal == content()->size()) {
        return;
    }
    // The window first, so that the content arrives in an area as large as it.
    updateGeometry();
    updateLeastWindowSize();
    content()->resize(ideal);
}

void FittedContentArea::updateLeastWindowSize() {
    const QScreen* screen = m_window->screen();
    if (screen == nullptr) {
        m_window->setMinimumSize(m_window->layout()->totalMinimumSize());
        return;
    }
    // The screen's free area less the window's frame (known once it is shown),
    // and for this area less the bars above it too.
    const QSize most =
        screen->availableGeometry().size() - (m_window->frameGeometry().size() - m_window->size());
    const int bars = m_window->layout()->totalMinimumSize().height() - minimumSizeHint().height();
    const QSize room = most - QSize(0, bars);
    if (room != m_room) {
        m_room = room;
        updateGeometry();
    }
    // Scroll bars only where the screen cuts the content: while the window
    // grows to hold it (on X11 a turn or more later), none shows for a moment.
    const Cuts cut = cuts();
    const auto policy = [](bool cut) {
        return cut ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    };
    if (verticalScrollBarPolicy() != policy(cut.down)) {
        setVerticalScrollBarPolicy(policy(cut.down));
    }
    if (horizontalScrollBarPolicy() != policy(cut.across)) {
        setHorizontalScrollBarPolicy(policy(cut.across));
    }
    // While it scrolls, the area is a Tab stop of its own, so that the keys
    // scroll it as the mouse does (the arrows, Page Up and Page Down): the
    // content may hold no control at all below the screen's edge.
    const Qt::FocusPolicy focus = cut.down || cut.across ? Qt::StrongFocus : Qt::NoFocus;
    if (focusPolicy() != focus) {
        setFocusPolicy(focus);
    }
    // A window held at its least size by its content follows the content
    // down as well as up, back to its own size at most: the one it opened at,
    // or the one the user gave it. The bars may have come after the window
    // took its size (a menu bar).
    const QSize before = m_window->minimumSize();
    QSize size = m_window->size();
    const QSize least = m_window->layout()->totalMinimumSize();
    m_window->setMinimumSize(least);
    if (size.width() <= before.width()) {
        size.setWidth(std::max(least.width(), m_ownSize.width()));
    } else {
        m_ownSize.setWidth(size.width());
    }
    if (size.height() <= before.height()) {
        size.setHeight(std::max(least.height(), m_ownSize.height()));
    } else {
        m_ownSize.setHeight(size.height());
    }
    size = size.boundedTo(most).expandedTo(least);
    if (size != m_window->size()) {
        m_window->resize(size);
    }
}
