#include "widgets/FittedContentArea.h"

#include <QEvent>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>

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

} // namespace

FittedContentArea::FittedContentArea(QMainWindow* window)
    : QScrollArea(window)
    , m_window(window) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Tab goes through the content's controls, not through the area around
    // them; the area scrolls to each as it takes the focus.
    setFocusPolicy(Qt::NoFocus);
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

QSize FittedContentArea::minimumSizeHint() const {
    QSize least = sizeHint();
    if (m_room.isValid()) {
        // Where the content is cut, a scroll bar takes room beside it.
        if (least.height() > m_room.height()) {
            least.rwidth() += verticalScrollBar()->sizeHint().width();
        }
        if (least.width() > m_room.width()) {
            least.rheight() += horizontalScrollBar()->sizeHint().height();
        }
        least = least.boundedTo(m_room);
    }
    return least;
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
    const QSize ideal = content()->sizeHint();
    if (!ideal.isValid() || ideal == content()->size()) {
        return;
    }
    // The window first: content that fits arrives in an area large enough,
    // so no scroll bar shows for a moment.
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
    m_window->setMinimumSize(m_window->layout()->totalMinimumSize());
    // The bars may have come after the window took its size (a menu bar).
    if (m_window->width() > most.width() || m_window->height() > most.height()) {
        m_window->resize(m_window->size().boundedTo(most).expandedTo(m_window->minimumSize()));
    }
}
