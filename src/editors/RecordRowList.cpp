#include "editors/RecordRowList.h"

#include "editors/RecordRow.h"

#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

RecordRowList::RecordRowList(int spacing, Factory makeRow, QWidget* parent)
    : QWidget(parent)
    , m_makeRow(std::move(makeRow))
    , m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(spacing);
}

namespace {

// The controls of a row that Tab stops at, in the row's own order.
QList<QWidget*> tabStops(const RecordRow* row) {
    QList<QWidget*> stops;
    const auto children = row->findChildren<QWidget*>();
    for (QWidget* child : children) {
        if ((child->focusPolicy() & Qt::TabFocus) != 0) {
            stops.append(child);
        }
    }
    return stops;
}

} // namespace

void RecordRowList::followFocusChain() {
    // Tab goes through the rows as they are shown, not as they were made.
    QWidget* previous = nullptr;
    for (RecordRow* row : std::as_const(m_order)) {
        const auto stops = tabStops(row);
        for (QWidget* stop : stops) {
            if (previous != nullptr) {
                QWidget::setTabOrder(previous, stop);
            }
            previous = stop;
        }
    }
}

QWidget* RecordRowList::focusSuccessor(const QSet<const DBEntity*>& listed) const {
    // The window's focus widget: also the one it gets back when activated.
    QWidget* focus = window()->focusWidget();
    if (m_focusFallback == nullptr || focus == nullptr || !isAncestorOf(focus)) {
        return nullptr;
    }
    const auto focused = std::find_if(m_order.cbegin(), m_order.cend(),
                                      [focus](RecordRow* row) { return row->isAncestorOf(focus); });
    if (focused == m_order.cend() || listed.contains((*focused)->record())) {
        return nullptr;
    }
    const auto stays = [&listed](RecordRow* row) {
        return listed.contains(row->record());
    };
    // The next row that stays, else the nearest before.
    auto successor = std::find_if(focused + 1, m_order.cend(), stays);
    if (successor == m_order.cend()) {
        const auto before =
            std::find_if(std::make_reverse_iterator(focused), m_order.crend(), stays);
        if (before == m_order.crend()) {
            return m_focusFallback;
        }
        successor = std::prev(before.base());
    }
    // The same control in it: a user who removes rows one after another
    // stays on the remove buttons.
    const qsizetype slot = tabStops(*focused).indexOf(focus);
    const QList<QWidget*> stops = tabStops(*successor);
    if (slot >= 0 && slot < stops.size() && stops[slot]->isEnabled()) {
        return stops[slot];
    }
    return stops.isEmpty() ? static_cast<QWidget*>(*successor) : stops.first();
}

void RecordRowList::setRecords(const QList<DBEntity*>& records) {
    const QSet<const DBEntity*> listed(records.cbegin(), records.cend());
    // Handed on before the focused row hides, which would send the focus on
    // along the window's Tab chain, out of the list.
    if (QWidget* successor = focusSuccessor(listed)) {
        successor->setFocus(Qt::OtherFocusReason);
    }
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
