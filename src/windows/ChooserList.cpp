#include "windows/ChooserList.h"

#include "widgets/CaptionedRowDelegate.h"

ChooserList::ChooserList(const QString& name, QWidget* parent)
    : QListView(parent) {
    setAccessibleName(name);
    setItemDelegate(new CaptionedRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt activates the current row on Return and a row on a double-click.
    connect(this, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (!index.isValid()) {
            return;
        }
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        emit chosen();
    });
}
