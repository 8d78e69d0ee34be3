/*
 * Builds the chooser window: a ContentUnavailableView shown while the list model has no rows,
 * otherwise a ChooserList over ReadRequestListModel, plus an Open button. The selection is kept as
 * a requestID rather than a row, and selectedRequest() looks that ID up in the model on each call,
 * so a reordered list still points at the same Request. Open and the list's chosen signal both go
 * through openSelected to the OpenResults callback. updateContent recomputes which view shows and
 * whether Open is enabled after every row insertion, removal, reset, layout change and selection
 * change.
 */
#include "windows/ReadRequestsWindow.h"

#include "model/DBSchemaV1.h"
#include "widgets/ContentUnavailableView.h"
#include "windows/ChooserList.h"
#include "windows/ReadRequestListModel.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

ReadRequestsWindow::ReadRequestsWindow(DBModelContext& context, OpenResults openResults,
                                       QWidget* parent)
    : QMainWindow(parent)
    , m_openResults(std::move(openResults))
    , m_model(new ReadRequestListModel(context, this)) {
    setWindowTitle(title);

    auto* central = new QWidget(this);
    central->setMinimumSize(400, 300);
    auto* layout = new QVBoxLayout(central);
    layout->setSpacing(12);

    m_empty = new ContentUnavailableView(
        QStringLiteral("list.bullet"), QStringLiteral("No Read Requests"),
        QStringLiteral("There are no enabled Read Requests available."), central);
    layout->addWidget(m_empty, 1);

    m_list = new ChooserList(title, central);
    // When the selected Request leaves the list, the list would select its
    // neighbour; the selection ends with the Request instead. Connected before
    // the list sees the model, so this runs before the list reacts.
    connect(m_model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                const auto* selected = selectedRequest();
                // Records whether the selected row lies in the removed range [first, last]; for
                // example, a selection at row 3 with rows 2 to 4 removed gives true.
                const int row = selected != nullptr ? m_model->rowOf(selected->requestID()) : -1;
                m_selectedRowLeaving = row >= first && row <= last;
            });
    m_list->setModel(m_model);
    connect(m_model, &QAbstractItemModel::rowsRemoved, this, [this] {
        // The flag is reset as it is read, so a later removal that does not touch the selection
        // leaves the selection alone.
        if (std::exchange(m_selectedRowLeaving, false)) {
            // Clearing emits selectionChanged when something was selected, which empties
            // m_selectedRequestID and disables Open.
            m_list->selectionModel()->clear();
        }
    });
    m_list->setUniformItemSizes(true);
    layout->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_open = new QPushButton(QStringLiteral("Open"), central);
    buttons->addWidget(m_open);
    layout->addLayout(buttons);
    setCentralWidget(central);

    connect(m_open, &QPushButton::clicked, this, &ReadRequestsWindow::openSelected);
    connect(m_list, &ChooserList::chosen, this, &ReadRequestsWindow::openSelected);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ReadRequestsWindow::selectionChanged);
    for (const auto signal :
         {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(m_model, signal, this, &ReadRequestsWindow::updateContent);
    }
    connect(m_model, &QAbstractItemModel::modelReset, this, &ReadRequestsWindow::updateContent);
    connect(m_model, &QAbstractItemModel::layoutChanged, this, &ReadRequestsWindow::updateContent);
    // Called once here so the view and button match the model before any model signal arrives.
    updateContent();
    resize(central->minimumSize());
}

void ReadRequestsWindow::selectRequest(const QUuid& requestID) {
    const int row = m_model->rowOf(requestID);
    // An ID that is not listed clears the selection instead of leaving the previous one in place.
    if (row < 0) {
        m_list->clearSelection();
        return;
    }
    m_list->setCurrentIndex(m_model->index(row, 0));
}

DBSchemaV1::DBModelRequest* ReadRequestsWindow::selectedRequest() const {
    if (!m_selectedRequestID) {
        return nullptr;
    }
    // The ID is looked up again on each call, so a Request that has left the list yields nullptr
    // even while the ID is still held.
    const int row = m_model->rowOf(*m_selectedRequestID);
    return row >= 0 ? m_model->requestAt(row) : nullptr;
}

void ReadRequestsWindow::openSelected() {
    if (const auto* request = selectedRequest()) {
        m_openResults(ReadRequestWindowID{request->requestID()});
    }
}

void ReadRequestsWindow::selectionChanged() {
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    if (selected.isEmpty()) {
        m_selectedRequestID.reset();
    } else {
        // Only the first selected row counts; its requestID is read through RequestIDRole rather
        // than from its row number.
        m_selectedRequestID = selected.front().data(ReadRequestListModel::RequestIDRole).toUuid();
    }
    updateContent();
}

void ReadRequestsWindow::updateContent() {
    const bool empty = m_model->rowCount() == 0;
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    // Open is enabled only while the selected Request is still in the list.
    m_open->setEnabled(selectedRequest() != nullptr);
}
