/*
 * Builds one row of the Macro add sheet. A RowButton fills the row and holds a NameColumn and a
 * plus symbol. A click emits addRequested with the row's Request, and refresh rewrites the name,
 * the Device caption and the button's accessible texts from the Request.
 */
#include "editors/MacroSheetRow.h"

#include "editors/NameColumn.h"
#include "editors/RowButton.h"
#include "model/DBModelDevice.h"
#include "model/DBModelRequest.h"
#include "widgets/DisplayText.h"
#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"

#include <QHBoxLayout>
#include <QLabel>

using DBSchemaV1::DBModelRequest;

namespace {
constexpr int spacing = 10;
constexpr int symbolSize = 18;
} // namespace

MacroSheetRow::MacroSheetRow(DBModelRequest& request, QWidget* parent)
    : RecordRow(request, parent)
    , m_button(new RowButton(this))
    , m_names(new NameColumn(m_button)) {
    const QString symbol = QStringLiteral("plus.circle");
    auto* plus = new QLabel(m_button);
    // The symbol is drawn at 18 by 18 in the palette's secondary text colour, at the widget's
    // device pixel ratio.
    plus->setPixmap(Symbols::pixmap(symbol, QSize(symbolSize, symbolSize),
                                    NamedColours::secondaryText(palette()), devicePixelRatioF()));
    Symbols::tag(plus, symbol);

    auto* inside = new QHBoxLayout(m_button);
    inside->setContentsMargins(8, 6, 8, 6);
    inside->setSpacing(spacing);
    inside->addWidget(m_names, 1);
    inside->addWidget(plus, 0, Qt::AlignVCenter);

    auto* layout = new QHBoxLayout(this);
    // With no outer margins, the button covers the whole row.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);

    // The signal carries the row's Request; the row itself adds nothing.
    connect(m_button, &RowButton::clicked, this, [this] { emit addRequested(this->request()); });
    refresh();
}

DBModelRequest* MacroSheetRow::request() const {
    return static_cast<DBModelRequest*>(record());
}

void MacroSheetRow::refresh() {
    const DBModelRequest* r = request();
    const auto* device = r->device();
    // A Request without a Device is captioned "No Device", both on screen and for screen readers.
    const QString deviceName = device != nullptr ? device->name() : tr("No Device");
    m_names->setName(r->name());
    m_names->setCaption(deviceName);
    // A screen reader reads the row as one button: the name, then the Device.
    m_button->setAccessibleName(DisplayText::of(r->name()));
    m_button->setAccessibleDescription(deviceName);
}
