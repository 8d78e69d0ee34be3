/*
 * Draws a grip symbol centred in a fixed 32 by 48 box. It starts a move drag once the left button
 * is pressed and the pointer has travelled the platform's drag distance. The drag carries the
 * payload text and an image of the parent row.
 */
#include "editors/DragHandle.h"

#include "widgets/AccessibleRole.h"
#include "widgets/FocusRing.h"
#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"

#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {
constexpr const char* symbolName = "line.3.horizontal";
constexpr int symbolSize = 16;
} // namespace

DragHandle::DragHandle(std::function<QString()> payload, QWidget* parent)
    : QWidget(parent)
    , m_payload(std::move(payload)) {
    setFixedSize(width, height);
    setCursor(Qt::OpenHandCursor);
    setToolTip(tr("Drag to reorder"));
    setFocusPolicy(Qt::StrongFocus);
    // A control that takes the focus, not a "filler" that screen readers pass over.
    AccessibleRole::set(this, QAccessible::Button);
    Symbols::tag(this, QString::fromLatin1(symbolName));
}

QMimeData* DragHandle::mimeData() const {
    auto* data = new QMimeData;
    // The payload is asked for at each call, so the drag carries the value at the moment it
    // starts.
    data->setText(m_payload());
    return data;
}

void DragHandle::paintEvent(QPaintEvent*) {
    const QSize size(symbolSize, symbolSize);
    const QPixmap symbol =
        Symbols::pixmap(QString::fromLatin1(symbolName), size,
                        NamedColours::secondaryText(palette()), devicePixelRatioF());
    QPainter painter(this);
    // The symbol is centred: with a 32 by 48 box and a 16-pixel symbol, the offset is (8, 16).
    painter.drawPixmap(QRect(QPoint((width - symbolSize) / 2, (height - symbolSize) / 2), size),
                       symbol);
    if (hasFocus()) {
        FocusRing::paint(painter, rect(), palette().color(QPalette::Highlight), 5);
    }
}

void DragHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressPosition = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
}

void DragHandle::mouseMoveEvent(QMouseEvent* event) {
    // This is the Manhattan length. For example, a press at (10,10) followed by a move to (13,12)
    // gives 5, and the drag starts once that reaches startDragDistance.
    if (m_pressed && (event->position().toPoint() - m_pressPosition).manhattanLength() >=
                         QApplication::startDragDistance()) {
        // Cleared first, so later moves during the same press do not start a second drag.
        m_pressed = false;
        startDrag();
    }
}

void DragHandle::mouseReleaseEvent(QMouseEvent*) {
    m_pressed = false;
    setCursor(Qt::OpenHandCursor);
}

void DragHandle::startDrag() {
    // The handle can be deleted while exec runs its loop; the guard tells whether it still exists
    // afterwards.
    QPointer<DragHandle> self(this);
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeData());
    // The row goes with the pointer, held where it was grabbed.
    if (QWidget* row = parentWidget()) {
        drag->setPixmap(row->grab());
        drag->setHotSpot(mapTo(row, m_pressPosition));
    }
    // The platform's drag runs its own loop; the drop target does the move.
    drag->exec(Qt::MoveAction);
    if (self != nullptr) {
        setCursor(Qt::OpenHandCursor);
    }
}
