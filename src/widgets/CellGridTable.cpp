#include "widgets/CellGridTable.h"

#include "widgets/CellGridAccessible.h"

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
    // One Tab stop, as any grid of a desktop: the arrows go from cell to
    // cell, and Tab goes on to the next control instead of through every cell.
    view->setTabKeyNavigation(false);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustIgnored);
    view->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The grid sits on the window's own background, like the text around it.
    view->setAutoFillBackground(false);
    view->viewport()->setAutoFillBackground(false);
    // Screen readers get the filled cells only (CellGridAccessible).
    CellGridAccessible::adopt(view);
}
