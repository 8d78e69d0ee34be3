/*
 * Builds the sidebar toolbar of a record manager window and wires its buttons to the subclass's
 * addRecord and deleteSelectedRecord. Both buttons come from symbolButton and sit in one row that
 * becomes the sidebar's toolbar. The delete button stays hidden until selectionChanged reports a
 * record, while setDeleteEnabled only decides whether it responds. m_keeper is given the log
 * component and log texts from RecordTexts.
 */
#include "editors/RecordManagerWindow.h"

#include "editors/RecordSidebar.h"
#include "widgets/Symbols.h"

#include <QHBoxLayout>
#include <QListView>
#include <QToolButton>

namespace {

// The label serves as both tooltip and accessible name, and the icon is tinted with the parent's
// ButtonText colour.
QToolButton* symbolButton(const QString& symbol, const QString& label, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, parent->palette().color(QPalette::ButtonText)));
    Symbols::tag(button, symbol);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    button->setIconSize(QSize(18, 18));
    return button;
}

} // namespace

RecordManagerWindow::RecordManagerWindow(DBModelContext& context, FileLogger& logger,
                                         const Texts& texts, const RecordTexts& recordTexts,
                                         std::unique_ptr<DBQueryModel> records, QWidget* parent)
    : ManagerWindow(context, texts, std::move(records), parent)
    , m_keeper(context, logger, recordTexts.logComponent, recordTexts.log) {
    // Flat buttons at the trailing end of the heading's row.
    auto* bar = new QWidget(sidebar());
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    m_addButton = symbolButton(QStringLiteral("plus"), recordTexts.addLabel, bar);
    row->addWidget(m_addButton);
    m_deleteButton = symbolButton(QStringLiteral("trash"), recordTexts.deleteLabel, bar);
    // Its place is kept while it is hidden, so the add button never moves under the pointer.
    QSizePolicy keepPlace = m_deleteButton->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_deleteButton->setSizePolicy(keepPlace);
    m_deleteButton->setVisible(false);
    row->addWidget(m_deleteButton);
    sidebar()->setToolBar(bar);
    // Called only once both buttons exist. Before that, sidebarTabStops would return the null
    // pointers the members start with.
    keepTabOrder();

    connect(m_addButton, &QToolButton::clicked, this, [this] { addRecord(); });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { deleteSelectedRecord(); });
    connect(this, &ManagerWindow::selectionChanged, this,
            [this](DBEntity* record) { m_deleteButton->setVisible(record != nullptr); });
}

void RecordManagerWindow::setDeleteEnabled(bool enabled) {
    m_deleteButton->setEnabled(enabled);
}

QList<QWidget*> RecordManagerWindow::sidebarTabStops() const {
    // Tab moves from the add button to the delete button and then to the record list.
    return {m_addButton, m_deleteButton, list()};
}
