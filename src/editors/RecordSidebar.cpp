#include "editors/RecordSidebar.h"

#include "model/DBQueryModel.h"
#include "widgets/CaptionedRowDelegate.h"
#include "widgets/PlainLabel.h"
#include "widgets/TextStyles.h"

#include <QHBoxLayout>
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
    m_heading = PlainLabel::create(heading, this);
    TextStyles::apply(m_heading, TextStyle::headline);
    m_heading->setContentsMargins(headingIndent, 0, 0, 0);

    // While the rows change, the view moves its selection on its own (to the
    // neighbour of a removed row): that is not the user's choice. Connected
    // before the view is given the model, so these run before the view's own.
    DBQueryModel* model = m_records.get();
    const auto changing = [this] {
        m_rowsChanging = true;
    };
    connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, changing);
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, changing);
    connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, changing);
    connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, changing);
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, changing);

    m_list = new QListView(this);
    m_list->setModel(model);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_list->setAccessibleName(heading);

    // After the view's own handlers: the selection goes back to its record.
    connect(model, &QAbstractItemModel::rowsInserted, this, &RecordSidebar::followRecord);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RecordSidebar::followRecord);
    connect(model, &QAbstractItemModel::rowsMoved, this, &RecordSidebar::followRecord);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RecordSidebar::followRecord);
    connect(model, &QAbstractItemModel::modelReset, this, &RecordSidebar::followRecord);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &RecordSidebar::userSelectionChanged);

    // Rows drawn as a chooser's: with room to breathe and to be hit, a long
    // name cut with "…" at the list's edge.
    m_list->setItemDelegate(new CaptionedRowDelegate(m_list));

    m_header = new QHBoxLayout;
    m_header->setContentsMargins(0, 0, 0, 0);
    m_header->addWidget(m_heading);
    m_header->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 2, 8);
    layout->setSpacing(6);
    layout->addLayout(m_header);
    layout->addWidget(m_list, 1);
}

// The view goes before the model it shows.
RecordSidebar::~RecordSidebar() {
    delete m_list;
}

void RecordSidebar::setToolBar(QWidget* bar) {
    m_header->addWidget(bar);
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
    if (m_syncing || m_rowsChanging) {
        return;
    }
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    setSelection(rows.isEmpty() ? nullptr : m_records->entityAt(rows.first().row()));
}

void RecordSidebar::followRecord() {
    m_rowsChanging = false;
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
