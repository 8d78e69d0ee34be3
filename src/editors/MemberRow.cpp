#include "editors/MemberRow.h"

#include "editors/DragHandle.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QMimeData>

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
}

QMimeData* MemberRow::mimeData() const {
    return m_handle->mimeData();
}

void MemberRow::passDropsToRow() {
    const auto children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        child->setAcceptDrops(false);
    }
}

void MemberRow::dragEnterEvent(QDragEnterEvent* event) {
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
    const QStringList texts = data->hasText() ? QStringList{data->text()} : QStringList{};
    if (m_onDrop(texts, event->position(), QSizeF(size()))) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}
