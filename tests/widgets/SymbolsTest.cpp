/*
 * Checks the symbol set through Symbols. It checks that every name the app needs is in the
 * resource and draws a plausible amount of ink, and that symbols take the colour asked for while
 * the logo keeps its own. It also checks that pixel size follows the device pixel ratio, that each
 * name, size, ratio and colour gets its own cached drawing, and that widgets and actions can be
 * tagged with a symbol name. The coverage helper is the shared measure: it counts opaque pixels
 * and those off the asked colour. A contact sheet lays every symbol out in a window and checks the
 * grab.
 */
#include "widgets/Symbols.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

// Every name the resource must hold; the entry equal to Symbols::logoName is checked for keeping
// its own colours instead of being tinted.
const QStringList requiredSymbols = {"exclamationmark.triangle",
                                     "arrow.clockwise",
                                     "list.bullet",
                                     "rectangle.slash",
                                     "checkmark",
                                     "exclamationmark",
                                     "clock.fill",
                                     "xmark",
                                     "pin",
                                     "pin.slash",
                                     "network",
                                     "plus",
                                     "trash",
                                     "doc.on.doc",
                                     "line.3.horizontal",
                                     "xmark.circle",
                                     "plus.circle",
                                     "ModbusQuillonLogo"};

struct Coverage {
    int drawn = 0; // pixels with any coverage
    int other = 0; // drawn pixels of another colour than asked for
};

// Converting to Format_ARGB32 makes the channels non-premultiplied, so they compare directly with
// the asked colour. Only pixels with alpha of at least 200 count, which leaves anti-aliased edges
// out. A counted pixel is other when any channel differs by more than 3, so (203, 30, 40) matches
// (200, 30, 40) and (204, 30, 40) does not.
Coverage coverage(const QImage& image, const QColor& colour) {
    Coverage result;
    const QImage plain = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QColor pixel = plain.pixelColor(x, y);
            if (pixel.alpha() < 200) {
                continue;
            }
            ++result.drawn;
            if (std::abs(pixel.red() - colour.red()) > 3 ||
                std::abs(pixel.green() - colour.green()) > 3 ||
                std::abs(pixel.blue() - colour.blue()) > 3) {
                ++result.other;
            }
        }
    }
    return result;
}

} // namespace

TEST(Symbols, EveryNamedSymbolIsInTheResourceAndDrawsSomething) {
    // The names list must have exactly as many entries as the required list, so a symbol added to
    // the resource without being listed here fails; the joined names are printed to show which.
    EXPECT_EQ(Symbols::names().size(), requiredSymbols.size())
        << Symbols::names().join(", ").toStdString();
    for (const QString& name : requiredSymbols) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(Symbols::contains(name));
        const QPixmap pixmap = Symbols::pixmap(name, QSize(32, 32), Qt::black);
        ASSERT_FALSE(pixmap.isNull());
        const Coverage drawn = coverage(pixmap.toImage(), Qt::black);
        // At 32×32 a symbol must cover more than 20 opaque pixels and fewer than all 1024.
        EXPECT_GT(drawn.drawn, 20) << "the symbol is (nearly) empty";
        EXPECT_LT(drawn.drawn, 32 * 32) << "the symbol fills its whole square";
    }
}

TEST(Symbols, SymbolsAreTintedAndTheLogoKeepsItsColours) {
    const QColor red(200, 30, 40);
    for (const QString& name : requiredSymbols) {
        // The logo is left out of the tint check and tested on its own after the loop.
        if (name == QLatin1String(Symbols::logoName)) {
            continue;
        }
        SCOPED_TRACE(name.toStdString());
        const Coverage drawn = coverage(Symbols::pixmap(name, QSize(24, 24), red).toImage(), red);
        EXPECT_EQ(drawn.other, 0);
    }
    const QImage logo = Symbols::pixmap(Symbols::logoName, QSize(64, 64), red).toImage();
    // Asked in red, the logo still has more than 100 opaque pixels off red at 64×64, so it was not
    // tinted.
    EXPECT_GT(coverage(logo, red).other, 100) << "the logo is drawn in its own colours";
}

TEST(Symbols, SizesFollowTheDevicePixelRatioAndUnknownNamesDrawNothing) {
    // At ratio 2.0 a 16×16 request gives a 32×32 pixel buffer whose device-independent size stays
    // 16×16.
    const QPixmap sharp = Symbols::pixmap("checkmark", QSize(16, 16), Qt::black, 2.0);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.deviceIndependentSize(), QSizeF(16, 16));
    EXPECT_TRUE(Symbols::pixmap("no.such.symbol", QSize(16, 16), Qt::black).isNull());
    EXPECT_TRUE(Symbols::icon("no.such.symbol", Qt::black).isNull());
    EXPECT_FALSE(Symbols::icon("checkmark", Qt::black).pixmap(20, 20).isNull());
}

// A symbol is drawn once for each size, ratio and colour, and each drawing
// is its own: the same one in two colours, two sizes or two ratios asked in
// turn gives two drawings.
TEST(Symbols, EachSizeRatioAndColourHasItsOwnDrawing) {
    const QColor red(200, 30, 40);
    const QColor blue(30, 40, 200);
    const QPixmap first = Symbols::pixmap("checkmark", QSize(24, 24), red);
    // Asking again with the same name, size and colour returns a pixmap with the same cache key,
    // so the stored drawing is reused.
    EXPECT_EQ(Symbols::pixmap("checkmark", QSize(24, 24), red).cacheKey(), first.cacheKey())
        << "drawn again";

    const QPixmap inBlue = Symbols::pixmap("checkmark", QSize(24, 24), blue);
    EXPECT_EQ(coverage(inBlue.toImage(), blue).other, 0);
    EXPECT_EQ(coverage(Symbols::pixmap("checkmark", QSize(24, 24), red).toImage(), red).other, 0);
    // Same RGB as red but alpha 100: the alpha alone is enough for a separate drawing.
    const QPixmap faded = Symbols::pixmap("checkmark", QSize(24, 24), QColor(200, 30, 40, 100));
    EXPECT_NE(faded.cacheKey(), first.cacheKey());
    EXPECT_EQ(Symbols::pixmap("checkmark", QSize(16, 16), red).size(), QSize(16, 16));
    EXPECT_EQ(Symbols::pixmap("checkmark", QSize(24, 24), red, 2.0).size(), QSize(48, 48));
    EXPECT_NE(Symbols::pixmap("xmark", QSize(24, 24), red).toImage(), first.toImage());
    EXPECT_TRUE(Symbols::pixmap("no.such.symbol", QSize(24, 24), red).isNull());
}

TEST(Symbols, TagsNameTheSymbolOnWidgetsAndActions) {
    QLabel label;
    QAction action;
    EXPECT_EQ(Symbols::tagOf(&label), QString());
    Symbols::tag(&label, "pin");
    Symbols::tag(&action, "network");
    EXPECT_EQ(Symbols::tagOf(&label), QStringLiteral("pin"));
    // The tag is stored as a property under Symbols::propertyName, which works on a QAction as
    // well as on a widget.
    EXPECT_EQ(action.property(Symbols::propertyName).toString(), QStringLiteral("network"));
}

// A contact sheet of every symbol, small in black and large in blue: each
// shows on the sheet where it is placed, in its colour.
TEST(Symbols, ContactSheet) {
    const QColor blue(0x0A, 0x7A, 0xFF);
    QWidget sheet;
    // Each symbol gets a 40-pixel column after an 8-pixel left margin; with the 18 names that
    // makes the sheet 728 pixels wide.
    sheet.resize(requiredSymbols.size() * 40 + 8, 96);
    sheet.setAutoFillBackground(true);
    int x = 8;
    for (const QString& name : requiredSymbols) {
        auto* small = new QLabel(&sheet);
        small->setPixmap(Symbols::pixmap(name, QSize(16, 16), Qt::black));
        // The 16×16 copy sits 8 pixels in, centred above the 32-wide large copy in the same
        // column.
        small->setGeometry(x + 8, 8, 16, 16);
        auto* large = new QLabel(&sheet);
        large->setPixmap(Symbols::pixmap(name, QSize(32, 32), blue));
        large->setGeometry(x, 40, 32, 32);
        x += 40;
    }
    const QImage drawn = sheet.grab().toImage();
    const QColor background = sheet.palette().color(QPalette::Window);
    // All 8×96 pixels of the left margin must be the window background.
    EXPECT_EQ(pixelsNear(drawn, QRect(0, 0, 8, 96), background, 0), 8 * 96) << "the margin is bare";
    x = 8;
    for (const QString& name : requiredSymbols) {
        SCOPED_TRACE(name.toStdString());
        const QRect small(x + 8, 8, 16, 16);
        const QRect large(x, 40, 32, 32);
        // More than 10 of the small square's 256 pixels must differ from the background.
        EXPECT_GT(16 * 16 - pixelsNear(drawn, small, background, 8), 10)
            << "the small symbol is (nearly) bare";
        if (name != QLatin1String(Symbols::logoName)) {
            EXPECT_GT(pixelsNear(drawn, small, Qt::black, 96), 5) << "the small one in black";
            EXPECT_GT(pixelsNear(drawn, large, blue), 20) << "the large one in blue";
        } else {
            // The logo is checked only for ink: more than 100 of the large square's 1024 pixels
            // differ from the background.
            EXPECT_GT(32 * 32 - pixelsNear(drawn, large, background, 8), 100);
        }
        x += 40;
    }
    EXPECT_FALSE(saveScreenshot(&sheet, "symbols").isEmpty());
}
