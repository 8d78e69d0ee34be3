#include "editors/RecordManagerWindow.h"

#include "editors/RecordSidebar.h"
#include "widgets/Symbols.h"

#include <QToolBar>
#include <QToolButton>

namespace {

QToolButton* symbolButton(const QString& symbol, const QString& label, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIcon(Symbols::icon(symbol, parent->palette().color(QPalette::ButtonText)));
    Symbols::tag(button, symbol);
    button->setToolTip(label);
    button->setAccessibleName(label);
    button->setAutoRaise(true);
    return button;
}

} // namespace

RecordManagerWindow::RecordManagerWindow(DBModelContext& context, FileLogger& logger,
                                         const Texts& texts, const RecordTexts& recordTexts,
                                         std::unique_ptr<DBQueryModel> records, QWidget* parent)
    : ManagerWindow(context, texts, std::move(records), parent)
    , m_keeper(context, logger, recordTexts.logComponent, recordTexts.log) {
    auto* bar = new QToolBar(sidebar());
    bar->setWindowTitle(QStringLiteral("Toolbar"));
    bar->setIconSize(QSize(18, 18));
    bar->setMovable(false);
    bar->setFloatable(false);
    auto* space = new QWidget(bar);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(space);

    m_addButton = symbolButton(QStringLiteral("plus"), recordTexts.addLabel, bar);
    bar->addWidget(m_addButton);
    m_deleteButton = symbolButton(QStringLiteral("trash"), recordTexts.deleteLabel, bar);
    m_deleteSlot = bar->addWidget(m_deleteButton);
    m_deleteSlot->setVisible(false);
    sidebar()->setToolBar(bar);

    connect(m_addButton, &QToolButton::clicked, this, [this] { addRecord(); });
    connect(m_deleteButton, &QToolButton::clicked, this, [this] { deleteSelectedRecord(); });
    connect(this, &ManagerWindow::selectionChanged, this,
            [this](DBEntity* record) { m_deleteSlot->setVisible(record != nullptr); });
}

void RecordManagerWindow::setDeleteEnabled(bool enabled) {
    m_deleteButton->setEnabled(enabled);
}
