/*
 * A table view sized from Metrics. Each section is one cell plus the spacing after it, and the
 * viewport margins supply the padding except at the bottom. sizeHint computes the whole grid's
 * preferred size, capped at maximumHeight. watchModel must be called once a model is set, so that
 * resets and row changes ask the layout to read the size hint again.
 */
#include "windows/ValueGridView.h"

#include "widgets/CellGridTable.h"

#include <QHeaderView>
#include <QScrollBar>

ValueGridView::ValueGridView(QWidget* parent)
    : QTableView(parent) {
    CellGridTable::configure(this);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void ValueGridView::setMetrics(const Metrics& metrics) {
    m_metrics = metrics;
    horizontalHeader()->setDefaultSectionSize(metrics.cellWidth + metrics.columnSpacing);
    verticalHeader()->setDefaultSectionSize(metrics.cellHeight + metrics.rowSpacing);
    QMargins margins = metrics.padding;
    margins.setBottom(0);
    setViewportMargins(margins);
    // Each scroll step moves a third of a row, including its spacing.
    verticalScrollBar()->setSingleStep((metrics.cellHeight + metrics.rowSpacing) / 3);
    updateGeometry();
}

void ValueGridView::watchModel() {
    // Connects to the model set at the time of the call; a model set later is not watched.
    connect(model(), &QAbstractItemModel::modelReset, this, &QWidget::updateGeometry);
    connect(model(), &QAbstractItemModel::rowsInserted, this, &QWidget::updateGeometry);
    connect(model(), &QAbstractItemModel::rowsRemoved, this, &QWidget::updateGeometry);
}

QSize ValueGridView::sizeHint() const {
    const int rows = model() != nullptr ? model()->rowCount() : 0;
    // Each row carries the spacing after it, so the last row's spacing serves
    // as the bottom padding (see setMetrics).
    const int contentHeight =
        m_metrics.padding.top() + (rows > 0 ? rows * (m_metrics.cellHeight + m_metrics.rowSpacing)
                                            : m_metrics.padding.bottom());
    // For example, padding top 8, cell height 20, row spacing 4 and 10 rows give 8 + 10 × 24 =
    // 248; with maximumHeight 200 the hint is 200 high.
    const int height = std::min(contentHeight, m_metrics.maximumHeight);
    int width = m_metrics.padding.left() + m_metrics.padding.right() +
                m_metrics.columns * (m_metrics.cellWidth + m_metrics.columnSpacing);
    // When the height is capped, a vertical scroll bar appears, so its width is added to keep the
    // columns from needing a horizontal scroll.
    if (contentHeight > m_metrics.maximumHeight) {
        width += verticalScrollBar()->sizeHint().width();
    }
    return {std::max(width, m_metrics.minimumWidth), height};
}

QRect ValueGridView::cellArea(const QRect& itemRect, const Metrics& metrics) {
    // The value area starts at the item's top-left corner and leaves out the column and row
    // spacing to its right and below.
    return {itemRect.topLeft(), QSize(metrics.cellWidth, metrics.cellHeight)};
}
