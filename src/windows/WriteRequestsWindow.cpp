/*
 * Lists the enabled Write Request Panels from a live store query sorted by name, and hands the
 * chosen panel's identifier to the OpenPanel callback. A proxy adds each row's device summary as
 * its accessible description. The choice is held as a panel identifier, not a row: model signals
 * set m_rowsChanging before a change and rowsChanged clears it afterwards, so selection changes
 * made in between are ignored. rowsChanged then reselects that panel at its new row and switches
 * between the list and a placeholder page.
 */
#include "windows/WriteRequestsWindow.h"

#include "model/DBModelContext.h"
#include "model/DBModelDevice.h"
#include "model/DBModelPanel.h"
#include "model/DBModelPanelItem.h"
#include "model/DBModelRequest.h"
#include "model/DBQueryModel.h"
#include "model/DBStoredOrder.h"
#include "widgets/ContentUnavailableView.h"
#include "widgets/DisplayText.h"
#include "windows/ChooserList.h"

#include <QHBoxLayout>
#include <QIdentityProxyModel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStringList>
#include <QVBoxLayout>

using DBSchemaV1::DBModelDevice;
using DBSchemaV1::DBModelPanel;
using DBSchemaV1::DBModelPanelItem;
using DBSchemaV1::DBModelRequest;

namespace {

constexpr int sectionSpacing = 12;
constexpr QSize minimumContentSize(400, 300);

// The panels' rows with each panel's device summary as its caption, which a
// screen reader reads as the row's description.
class PanelRowsModel : public QIdentityProxyModel {
public:
    // Rows, columns and every other role pass through unchanged from the panel query.
    PanelRowsModel(DBQueryModel* panels, QObject* parent)
        : QIdentityProxyModel(parent) {
        setSourceModel(panels);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::AccessibleDescriptionRole) {
            const auto* panels = static_cast<const DBQueryModel*>(sourceModel());
            // The proxy row maps to the same query row; a row with no panel object falls through
            // to the source's own data.
            if (const auto* panel = panels->objectAt<DBModelPanel>(mapToSource(index).row())) {
                // A panel with no Request Device reads as an empty description.
                return WriteRequestsWindow::deviceSummary(*panel).value_or(QString());
            }
        }
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

// The query keeps only enabled panels and shows each by its display name; the property list names
// what refreshes rows, so a Device renamed elsewhere updates every caption that uses it.
WriteRequestsWindow::WriteRequestsWindow(DBModelContext& context, OpenPanel openPanel,
                                         QWidget* parent)
    : QMainWindow(parent)
    , m_openPanel(std::move(openPanel))
    , m_panels(DBQueryModel::create<DBModelPanel>(
          context,
          {.predicate = [](const DBModelPanel& panel) { return panel.enabled(); },
           .sortBy = {dbSortBy(&DBModelPanel::name)},
           .fetchLimit = {}},
          [](const DBModelPanel& panel) { return QVariant(DisplayText::of(panel.name())); },
          // The caption reads the Devices of the items' Requests.
          {DBModelPanel::Property::enabled, DBModelPanel::Property::name,
           dbPath(DBModelPanel::Property::items, DBModelPanelItem::Property::request,
                  DBModelRequest::Property::device, DBModelDevice::Property::name)})) {
    setWindowTitle(QStringLiteral("Write Request/Macro selection"));
    m_rows = new PanelRowsModel(m_panels.get(), this);

    m_list = new ChooserList(QStringLiteral("Write Request Panels"));
    // Rows are measured one by one instead of all taking the first row's size.
    m_list->setUniformItemSizes(false);
    // Connected before the list takes the model, so that these run before the
    // selection reacts to a removed row.
    for (auto signal :
         {&QAbstractItemModel::rowsAboutToBeRemoved, &QAbstractItemModel::rowsAboutToBeInserted}) {
        // Any change that can shift rows marks the selection as moving, so selectionChanged
        // ignores what the view does to the selection meanwhile.
        connect(m_rows, signal, this, [this] { m_rowsChanging = true; });
    }
    connect(m_rows, &QAbstractItemModel::layoutAboutToBeChanged, this,
            [this] { m_rowsChanging = true; });
    connect(m_rows, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { m_rowsChanging = true; });
    // Each completed change runs rowsChanged, which clears the mark and restores the choice.
    for (auto signal : {&QAbstractItemModel::rowsRemoved, &QAbstractItemModel::rowsInserted}) {
        connect(m_rows, signal, this, &WriteRequestsWindow::rowsChanged);
    }
    connect(m_rows, &QAbstractItemModel::layoutChanged, this, &WriteRequestsWindow::rowsChanged);
    connect(m_rows, &QAbstractItemModel::modelReset, this, &WriteRequestsWindow::rowsChanged);
    m_list->setModel(m_rows);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &WriteRequestsWindow::selectionChanged);

    // Page 0 is the list and page 1 the placeholder; rowsChanged picks between them by row count.
    m_pages = new QStackedWidget;
    m_pages->addWidget(m_list);
    m_pages->addWidget(new ContentUnavailableView(
        QStringLiteral("list.bullet"), QStringLiteral("No Write Request Panels"),
        QStringLiteral("There are no enabled Write Request Panels available.")));

    m_openButton = new QPushButton(QStringLiteral("Open"));
    m_openButton->setAccessibleName(QStringLiteral("Open"));
    connect(m_openButton, &QPushButton::clicked, this, &WriteRequestsWindow::openSelected);
    // Return and double-click take the same path as the button, so a missing callback or panel
    // does nothing either way.
    connect(m_list, &ChooserList::chosen, this, &WriteRequestsWindow::openSelected);

    auto* content = new QWidget;
    content->setMinimumSize(minimumContentSize);
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(sectionSpacing);
    layout->addWidget(m_pages, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    buttonRow->addWidget(m_openButton);
    layout->addLayout(buttonRow);
    setCentralWidget(content);

    // Sets the starting page and leaves Open disabled, since nothing is chosen yet.
    rowsChanged();
}

WriteRequestsWindow::~WriteRequestsWindow() = default;

std::optional<QString> WriteRequestsWindow::deviceSummary(const DBModelPanel& panel) {
    QStringList names;
    for (const DBSchemaV1::DBModelPanelItem* item : DBStoredOrder::sorted(panel.items())) {
        const DBSchemaV1::DBModelRequest* request = item->request();
        const DBSchemaV1::DBModelDevice* device = request != nullptr ? request->device() : nullptr;
        // Duplicates are checked by display name, so items using Devices A, B, A give "A, B".
        if (device != nullptr && !names.contains(DisplayText::of(device->name()))) {
            names.append(DisplayText::of(device->name()));
        }
    }
    if (names.isEmpty()) {
        return std::nullopt;
    }
    return names.join(QStringLiteral(", "));
}

// Proxy and query rows match one to one because the proxy is an identity proxy.
DBModelPanel* WriteRequestsWindow::panelAt(int row) const {
    return m_panels->objectAt<DBModelPanel>(row);
}

// Linear scan over the listed rows; -1 when the panel is not listed, for example after it was
// disabled elsewhere.
int WriteRequestsWindow::rowOf(const QUuid& panelID) const {
    for (int row = 0; row < m_rows->rowCount(); ++row) {
        if (const DBModelPanel* panel = panelAt(row);
            panel != nullptr && panel->panelID() == panelID) {
            return row;
        }
    }
    return -1;
}

DBModelPanel* WriteRequestsWindow::selectedPanel() const {
    if (!m_selectedPanelID) {
        return nullptr;
    }
    // A chosen panel that has left the list gives null but keeps its identifier, so it is selected
    // again if it returns.
    const int row = rowOf(*m_selectedPanelID);
    return row >= 0 ? panelAt(row) : nullptr;
}

void WriteRequestsWindow::openSelected() {
    if (const DBModelPanel* panel = selectedPanel(); panel != nullptr && m_openPanel) {
        m_openPanel(panel->panelID());
    }
}

void WriteRequestsWindow::selectionChanged() {
    if (m_rowsChanging) {
        return; // the rows moved under the selection; the choice stays
    }
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    const DBModelPanel* panel = selected.isEmpty() ? nullptr : panelAt(selected.first().row());
    // An empty selection clears the choice, which disables Open.
    m_selectedPanelID = panel != nullptr ? std::optional(panel->panelID()) : std::nullopt;
    m_openButton->setEnabled(selectedPanel() != nullptr);
}

void WriteRequestsWindow::rowsChanged() {
    m_rowsChanging = false;
    m_pages->setCurrentIndex(m_rows->rowCount() > 0 ? 0 : 1);
    const int row = m_selectedPanelID ? rowOf(*m_selectedPanelID) : -1;
    if (row >= 0) {
        const QModelIndex index = m_rows->index(row, 0);
        // Selecting only when the row is not already selected avoids a redundant selectionChanged.
        if (!m_list->selectionModel()->isSelected(index)) {
            m_list->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect);
        }
    }
    // The button follows whether the chosen panel is still listed, even when no selection change
    // arrives.
    m_openButton->setEnabled(selectedPanel() != nullptr);
}
