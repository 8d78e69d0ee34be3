/*
 * Builds a borderless red icon button whose tooltip is also its accessible name.
 */
#include "editors/RemoveMemberButton.h"

#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"

RemoveMemberButton::RemoveMemberButton(const QString& toolTip, QWidget* parent)
    : QToolButton(parent) {
    const QString symbol = QStringLiteral("xmark.circle");
    setIcon(Symbols::icon(symbol, NamedColours::red()));
    Symbols::tag(this, symbol);
    setIconSize(QSize(18, 18));
    setAutoRaise(true);
    setToolTip(toolTip);
    // Screen readers announce the same text the tooltip shows.
    setAccessibleName(toolTip);
}
