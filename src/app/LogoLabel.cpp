/*
 * Renders the logo symbol once, at construction, at the widget's device pixel ratio, and tags the
 * label with the symbol's name.
 */
#include "app/LogoLabel.h"

#include "widgets/Symbols.h"

LogoLabel::LogoLabel(int size, QWidget* parent)
    : QLabel(parent) {
    const QString name = QString::fromLatin1(Symbols::logoName);
    setPixmap(Symbols::pixmap(name, QSize(size, size), {}, devicePixelRatioF()));
    setAlignment(Qt::AlignHCenter);
    // An image a screen reader can name.
    setAccessibleName(QStringLiteral("Modbus Quillon logo"));
    Symbols::tag(this, name);
}
