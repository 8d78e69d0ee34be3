/*
 * One row of a panel add sheet: a name column filled by the caller's show function, and a
 * plus.circle button that emits addRequested with the row's record. The constructor builds the
 * button, lays both widgets out and then calls refresh. refresh reruns show and copies the name
 * shown into the button's accessible description.
 */
#include "editors/PanelSheetRow.h"

#include "editors/NameColumn.h"
#include "widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

PanelSheetRow::PanelSheetRow(DBEntity& record, const QString& addToolTip,
                             std::function<void(NameColumn&)> show, QWidget* parent)
    : RecordRow(record, parent)
    , m_show(std::move(show))
    , m_names(new NameColumn(this))
    , m_add(new QToolButton(this)) {
    const QString symbol = QStringLiteral("plus.circle");
    // The icon is tinted with the row's own ButtonText colour.
    m_add->setIcon(Symbols::icon(symbol, palette().color(QPalette::ButtonText)));
    Symbols::tag(m_add, symbol);
    m_add->setIconSize(QSize(18, 18));
    m_add->setAutoRaise(true);
    m_add->setToolTip(addToolTip);
    m_add->setAccessibleName(addToolTip);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(m_names, 1);
    layout->addWidget(m_add, 0, Qt::AlignVCenter);

    // The record is read through record() when the button is clicked.
    connect(m_add, &QToolButton::clicked, this, [this] { emit addRequested(this->record()); });
    // This runs last, because refresh uses both m_names and m_add.
    refresh();
}

void PanelSheetRow::refresh() {
    m_show(*m_names);
    // Which record the button adds, for a screen reader.
    m_add->setAccessibleDescription(m_names->nameLabel()->text());
}
