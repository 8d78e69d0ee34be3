// The application's named symbols: monochrome SVG drawings of our own, kept in
// a Qt resource, tinted to any colour when drawn. Every widget or action that
// shows one carries the name in its "symbol" property, so tests and tools can
// tell which symbol is shown without looking at pixels.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

class QObject;

class Symbols {
public:
    // The property that names the symbol a widget or action shows.
    static constexpr const char* propertyName = "symbol";
    // The application's logo, drawn in its own colours.
    static constexpr const char* logoName = "ModbusQuillonLogo";

    // Every symbol name, the logo included.
    static QStringList names();
    static bool contains(const QString& name);

    // The symbol drawn in `colour` at `size` device-independent pixels, for
    // the given device pixel ratio. The logo keeps its own colours. A null
    // pixmap for an unknown name.
    static QPixmap pixmap(const QString& name, QSize size, const QColor& colour,
                          qreal devicePixelRatio = 1.0);
    // An icon of the symbol in `colour` that renders sharply at any size.
    static QIcon icon(const QString& name, const QColor& colour);

    // Records the symbol's name in `object`'s "symbol" property.
    static void tag(QObject* object, const QString& name);
    // The name tagged on `object`, or an empty string.
    static QString tagOf(const QObject* object);
};
