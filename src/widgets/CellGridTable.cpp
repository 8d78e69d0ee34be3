#include "widgets/CellGridTable.h"

#include <QHeaderView>
#include <QTableView>

void CellGridTable::configure(QTableView* view) {
    for (QHeaderView* header : {view->horizontalHeader(), view->verticalHeader()}) {
        header->hide();
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setMinimumSectionSize(1);
    }
    view->setShowGrid(false);
    view->setFrameShape(QFrame::NoFrame);
    view->setSelectionMode(QAbstractItemView::NoSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The grid sits on the window's own background, like the text around it.
    view->setAutoFillBackground(false);
    view->viewport()->setAutoFillBackground(false);
}
