/*
 * Implements the row of an ordered member list. The drag handle comes first in a horizontal
 * layout, Alt+Up and Alt+Down shortcuts emit moveRequested, and drops are forwarded to the owner's
 * callback. setPlace and setMemberName both lead into updateAccessibleTexts, which rewrites the
 * accessible texts of the row, of the handle and of every other focusable child. A kind of row
 * adds its widgets to content() and then calls passDropsToRow, so drops over them reach the row's
 * dropEvent.
 */
#include "editors/MemberRow.h"

#include "editors/DragHandle.h"

#include <QAccessible>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMimeData>
#include <QShortcut>

#include <utility>

namespace {

// Sets an accessible text and, when it changed, tells screen readers, which
// speak a changed description of the focused control (Qt 6.4 tells them
// nothing by itself).
void setDescription(QWidget* widget, const QString& text) {
    if (widget->accessibleDescription() != text) {
        widget->setAccessibleDescription(text);
        QAccessibleEvent changed(widget, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

// Works like setDescription but for the name, raising NameChanged only when the text differs, so
// repeated refreshes stay silent.
void setName(QWidget* widget, const QString& text) {
    if (widget->accessibleName() != text) {
        widget->setAccessibleName(text);
        QAccessibleEvent changed(widget, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&changed);
    }
}

// The keys that move a row one place up (first) or down.
constexpr std::pair<Qt::Key, bool> moveKeys[] = {{Qt::Key_Up, true}, {Qt::Key_Down, false}};

QKeySequence moveSequence(Qt::Key key) {
    return QKeySequence(Qt::ALT | key);
}

} // namespace

MemberRow::MemberRow(DBEntity& member, std::function<QString()> payload, DropHandler onDrop,
                     QWidget* parent)
    : RecordRow(member, parent)
    , m_handle(new DragHandle(std::move(payload), this))
    , m_content(new QHBoxLayout(this))
    , m_onDrop(std::move(onDrop)) {
    setFixedHeight(rowHeight);
    setAcceptDrops(true);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(spacing);
    m_content->addWidget(m_handle, 0, Qt::AlignVCenter);

    for (const auto& [key, up] : moveKeys) {
        auto* shortcut = new QShortcut(moveSequence(key), this);
        // WidgetWithChildrenShortcut makes the keys fire while the row or any child of it, the
        // handle included, has the focus.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Without auto-repeat, holding the keys moves the member one place, not once per key
        // repeat.
        shortcut->setAutoRepeat(false);
        // The init-capture copies the direction, so each of the two shortcuts keeps its own.
        connect(shortcut, &QShortcut::activated, this, [this, up = up] { emit moveRequested(up); });
    }
}

QMimeData* MemberRow::mimeData() const {
    return m_handle->mimeData();
}

QString MemberRow::placeText(int position, int count) {
    return tr("%1 of %2").arg(position).arg(count);
}

void MemberRow::setPlace(int position, int count) {
    m_place = placeText(position, count);
    updateAccessibleTexts();
}

void MemberRow::setMemberName(const QString& name) {
    m_name = name;
    updateAccessibleTexts();
}

void MemberRow::updateAccessibleTexts() {
    setName(this, m_name);
    setDescription(this, m_place);
    setName(m_handle, tr("Move %1").arg(m_name));
    // The handle tells how to move the row without a mouse.
    const QString keys =
        tr("%1 or %2 moves it")
            .arg(moveSequence(moveKeys[0].first).toString(QKeySequence::NativeText),
                 moveSequence(moveKeys[1].first).toString(QKeySequence::NativeText));
    // With the place "2 of 5", the handle reads "2 of 5. " followed by the keys sentence. Before
    // any place is set, it reads only the keys sentence.
    setDescription(m_handle, m_place.isEmpty() ? keys : m_place + QStringLiteral(". ") + keys);
    // The row's other controls: which member they belong to, and where it is.
    const QString member = m_place.isEmpty() ? m_name : m_name + QStringLiteral(", ") + m_place;
    const auto children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        // findChildren searches recursively, so nested content controls are included. Only
        // controls that Tab reaches get the member text, and the handle keeps the description set
        // above.
        if (child != m_handle && (child->focusPolicy() & Qt::TabFocus) != 0) {
            setDescription(child, member);
        }
    }
}

void MemberRow::passDropsToRow() {
    const auto children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        // Applies to every descendant, including widgets nested inside the content, so no child
        // takes a drop for itself.
        child->setAcceptDrops(false);
    }
}

void MemberRow::dragEnterEvent(QDragEnterEvent* event) {
    // Only drags carrying text are accepted, which matches what the handle's drag carries. Other
    // drags show no drop.
    if (event->mimeData()->hasText()) {
        event->acceptProposedAction();
    }
}

void MemberRow::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasText()) {
        event->acceptProposedAction();
    }
}

void MemberRow::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    // A drop without text reaches the handler as an empty list.
    const QStringList texts = data->hasText() ? QStringList{data->text()} : QStringList{};
    // The point is in the row's coordinates, and the size is passed alongside it. The handler's
    // answer decides whether the drop is accepted.
    if (m_onDrop(texts, event->position(), QSizeF(size()))) {
        event->acceptProposedAction();
    } else {
        // Ignoring the event tells the drag's source that the drop was not taken.
        event->ignore();
    }
}
