/*
 * Loads symbol SVGs from the resource folder, renders them into images tinted by SourceIn
 * compositing, and caches the pixmaps under a key of name, size, ratio and colour. icon() wraps
 * the same pixmap call in an icon engine that draws at whatever size is asked and fades the colour
 * when the icon is disabled. tag and tagOf keep the symbol's name in a dynamic property.
 */
#include "widgets/Symbols.h"

#include <QDir>
#include <QIconEngine>
#include <QObject>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <memory>

namespace {

const QString resourceFolder = QStringLiteral(":/symbols/");

QString resourcePath(const QString& name) {
    // For example, "exclamationmark.triangle" becomes ":/symbols/exclamationmark.triangle.svg".
    return resourceFolder + name + QStringLiteral(".svg");
}

// Draws the SVG into the image, then, unless it is the logo, replaces every
// drawn pixel's colour by `colour` while keeping its coverage.
void render(QImage& image, const QString& name, const QColor& colour) {
    // Cleared first because a new QImage starts with uninitialised pixels, and a missing or
    // invalid SVG then leaves a transparent image.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(resourcePath(name));
    if (!renderer.isValid()) {
        return;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The drawing is stretched over the whole image, whose size already includes the device pixel
    // ratio.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    if (name != QLatin1String(Symbols::logoName)) {
        // SourceIn keeps each pixel's coverage and takes its colour from `colour`, so antialiased
        // edges stay soft in the new colour.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), colour);
    }
}

// Renders at the size asked for, so the icon stays sharp in every place.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, QColor colour)
        : m_name(std::move(name))
        , m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        // Uses ratio 1 when the painter has no device.
        const qreal ratio =
            painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
        // The pixmap carries the ratio, so drawing it into `rect` maps it back onto
        // device-independent units without blurring.
        painter->drawPixmap(rect, Symbols::pixmap(m_name, rect.size(), colourFor(mode), ratio));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        // Drawn at ratio 1.
        return Symbols::pixmap(m_name, size, colourFor(mode));
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // Dividing by `scale` means pixmap's multiplication by the ratio gives back `size`. For
        // example, 64×64 at scale 2 becomes 32×32 at ratio 2, a 64×64 image.
        return Symbols::pixmap(m_name, size / scale, colourFor(mode), scale);
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_colour); }
    QString key() const override { return QStringLiteral("ModbusQuillonSymbol"); }

private:
    QColor colourFor(QIcon::Mode mode) const {
        if (mode != QIcon::Disabled) {
            return m_colour;
        }
        QColor faded = m_colour;
        // A disabled icon multiplies alpha by 0.4, so an opaque colour becomes alpha 0.4; every
        // other mode uses the colour unchanged.
        faded.setAlphaF(faded.alphaF() * 0.4);
        return faded;
    }

    QString m_name;
    QColor m_colour;
};

} // namespace

QStringList Symbols::names() {
    QStringList names;
    // Takes only .svg files, and chopped(4) removes the ".svg" suffix.
    const auto files = QDir(resourceFolder).entryList({QStringLiteral("*.svg")}, QDir::Files);
    for (const QString& file : files) {
        names.append(file.chopped(4));
    }
    return names;
}

bool Symbols::contains(const QString& name) {
    // An empty name is rejected without a file lookup.
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QPixmap Symbols::pixmap(const QString& name, QSize size, const QColor& colour,
                        qreal devicePixelRatio) {
    // A width or height of zero or less gives a null pixmap before any cache lookup.
    if (size.isEmpty()) {
        return {};
    }
    // Drawn once for every window that shows it: each window shows the same
    // few symbols, and the logo in several sizes as its window icon.
    const QString key = QStringLiteral("symbol:%1:%2x%3@%4:%5")
                            .arg(name)
                            .arg(size.width())
                            .arg(size.height())
                            .arg(devicePixelRatio)
                            .arg(colour.rgba(), 8, 16, QLatin1Char('0'));
    QPixmap pixmap;
    // Every input to the drawing, with the colour as eight hex digits of ARGB, is part of the key,
    // so a change in any of them makes its own cache entry.
    if (QPixmapCache::find(key, &pixmap)) {
        return pixmap;
    }
    // Checked only on a cache miss; an unknown name is never cached, so it is checked again on
    // each call.
    if (!contains(name)) {
        return {};
    }
    // Each side is multiplied by the ratio and rounded, so 16×16 at ratio 1.5 gives a 24×24 image.
    QImage image(size * devicePixelRatio, QImage::Format_ARGB32_Premultiplied);
    render(image, name, colour);
    pixmap = QPixmap::fromImage(std::move(image));
    // With the ratio set, the pixmap again reports `size` in device-independent pixels.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // The cache can evict entries, and an evicted symbol is simply drawn again on its next
    // request.
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QIcon Symbols::icon(const QString& name, const QColor& colour) {
    // An unknown name gives a null icon rather than an engine that draws nothing.
    if (!contains(name)) {
        return {};
    }
    return QIcon(new SymbolIconEngine(name, colour));
}

void Symbols::tag(QObject* object, const QString& name) {
    object->setProperty(propertyName, name);
}

QString Symbols::tagOf(const QObject* object) {
    // An untagged object yields an invalid QVariant, which converts to an empty string.
    return object->property(propertyName).toString();
}
