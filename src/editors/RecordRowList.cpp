#include "editors/RecordRowList.h"

#include "editors/RecordRow.h"

#include <QSet>
#include <QVBoxLayout>

RecordRowList::RecordRowList(int spacing, Factory makeRow, QWidget* parent)
    : QWidget(parent)
    , m_makeRow(std::move(makeRow))
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

void RecordRowList::followFocusChain() {
    // Tab goes through the rows as they are shown, not as they were made.
    QWidget* previous = nullptr;
    for (RecordRow* row : std::as_const(m_order)) {
        const auto children = row->findChildren<QWidget*>();
        for (QWidget* child : children) {
            if ((child->focusPolicy() & Qt::TabFocus) == 0) {
                continue;
            }
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, child);
            }
            previous = child;
        }
    }
}

void RecordRowList::setRecords(const QList<DBEntity*>& records) {
    const QSet<const DBEntity*> listed(records.cbegin(), records.cend());
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        RecordRow* row = it.value();
        m_layout->removeWidget(row);
        row->hide();
        row->deleteLater();
        it = m_rows.erase(it);
    }

    QList<RecordRow*> order;
    order.reserve(records.size());
    for (DBEntity* record : records) {
        RecordRow* row = m_rows.value(record);
        if (row == nullptr) {
            row = m_makeRow(*record);
            row->setParent(this);
            m_rows.insert(record, row);
        }
        order.append(row);
    }
    if (order != m_order) {
        // Laid out again in the new order; moving a row keeps its focus.
        for (RecordRow* row : order) {
            m_layout->removeWidget(row);
        }
        for (RecordRow* row : order) {
            m_layout->addWidget(row);
            row->show();
        }
        m_order = order;
        followFocusChain();
    }
    for (RecordRow* row : m_order) {
        row->refresh();
    }
}
