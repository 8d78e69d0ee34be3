#include "editors/RecordSidebar.h"

#include "model/DBQueryModel.h"
#include "widgets/TextStyles.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QVBoxLayout>

namespace {
constexpr int headingIndent = 10;
}

RecordSidebar::RecordSidebar(const QString& heading, std::unique_ptr<DBQueryModel> records,
                             QWidget* parent)
    : QWidget(parent)
    , m_records(std::move(records)) {
    m_heading = new QLabel(heading, this);
    m_heading->setTextFormat(Qt::PlainText);
    TextStyles::apply(m_heading, TextStyle::headline);
    m_heading->setContentsMargins(headingIndent, 0, 0, 0);

    m_list = new QListView(this);
    m_list->setModel(m_records.get());
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setAccessibleName(heading);

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 6, 0, 0);
    m_layout->setSpacing(6);
    m_layout->addWidget(m_heading);
    m_layout->addWidget(m_list, 1);

    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RecordSidebar::userSelectionChanged);
    DBQueryModel* model = m_records.get();
    connect(model, &QAbstractItemModel::rowsInserted, this, &RecordSidebar::followRecord);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordSidebar::followRecord);
    connect(model, &QAbstractItemModel::rowsMoved, this, &RecordSidebar::followRecord);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RecordSidebar::followRecord);
    connect(model, &QAbstractItemModel::modelReset, this, &RecordSidebar::followRecord);
}

// The view goes before the model it shows.
RecordSidebar::~RecordSidebar() {
    delete m_list;
}

void RecordSidebar::setToolBar(QWidget* bar) {
    m_layout->insertWidget(0, bar);
}

void RecordSidebar::select(DBEntity* record) {
    setSelection(m_records->rowOf(record) >= 0 ? record : nullptr);
    followRecord();
}

void RecordSidebar::setSelection(DBEntity* record) {
    if (m_selection.data() == record) {
        return;
    }
    m_selection = record;
    emit selectionChanged(record);
}

void RecordSidebar::userSelectionChanged() {
    if (m_syncing) {
        return;
    }
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    setSelection(rows.isEmpty() ? nullptr : m_records->entityAt(rows.first().row()));
}

void RecordSidebar::followRecord() {
    const int row = m_selection ? m_records->rowOf(m_selection) : -1;
    QItemSelectionModel* selection = m_list->selectionModel();
    m_syncing = true;
    if (row < 0) {
        selection->clear();
    } else {
        const QModelIndex index = m_records->index(row);
        if (!selection->isRowSelected(row) || selection->selectedRows().size() != 1) {
            selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    m_syncing = false;
    if (row < 0) {
        setSelection(nullptr);
    }
}
