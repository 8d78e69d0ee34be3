/*
 * Tests an empty-state view and the text styles and named colours it draws with. The view keeps
 * the symbol, title and description it is given, shows the title bold and larger than the
 * application font, shows the description in the palette's secondary text colour, and shows every
 * text as plain text. The styles are checked against the application font, and the secondary
 * colour against the lightness of text and background in a light and a dark palette.
 */
#include "widgets/ContentUnavailableView.h"
#include "widgets/NamedColours.h"
#include "widgets/Symbols.h"
#include "widgets/TextStyles.h"

#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>

TEST(ContentUnavailableView, ShowsSymbolBoldTitleAndSecondaryDescription) {
    ContentUnavailableView view("list.bullet", "No Read Requests",
                                "There are no enabled Read Requests available.");
    view.resize(400, 300);
    view.show();

    EXPECT_EQ(view.symbol(), QStringLiteral("list.bullet"));
    EXPECT_EQ(view.title(), QStringLiteral("No Read Requests"));
    EXPECT_EQ(view.description(), QStringLiteral("There are no enabled Read Requests available."));

    QLabel* title = nullptr;
    QLabel* description = nullptr;
    // Labels are matched by their text, not by name or order, so the test holds however the view
    // lays them out.
    for (QLabel* label : view.findChildren<QLabel*>()) {
        if (label->text() == view.title()) {
            title = label;
        } else if (label->text() == view.description()) {
            description = label;
        }
    }
    ASSERT_NE(title, nullptr);
    ASSERT_NE(description, nullptr);
    EXPECT_TRUE(title->font().bold());
    EXPECT_GT(title->font().pointSizeF(), QApplication::font().pointSizeF());
    EXPECT_EQ(description->palette().color(QPalette::WindowText),
              NamedColours::secondaryText(view.palette()));
    // Labels that show text keep no accessible name, so screen readers read the text.
    EXPECT_TRUE(title->accessibleName().isEmpty());
    // The screenshot is for a person to look at; whether it was written is not checked.
    saveScreenshot(&view, "content-unavailable");
}

TEST(ContentUnavailableView, TextThatLooksLikeMarkupIsShownAsItIs) {
    // Both texts would be taken as markup under automatic detection, so plain text is the only
    // format that shows them as written.
    ContentUnavailableView view("xmark", "<b>bold</b>", "<img src=x>");
    for (QLabel* label : view.findChildren<QLabel*>()) {
        // Labels without text are skipped, as their format changes nothing on screen.
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
}

TEST(TextStyles, StylesDeriveFromTheApplicationFont) {
    const qreal body = QApplication::font().pointSizeF();
    EXPECT_EQ(TextStyles::font(TextStyle::body), QApplication::font());
    EXPECT_GT(TextStyles::font(TextStyle::title2).pointSizeF(), body);
    EXPECT_GE(TextStyles::font(TextStyle::headline).weight(), QFont::DemiBold);
    EXPECT_LT(TextStyles::font(TextStyle::caption).pointSizeF(), body);
    EXPECT_LT(TextStyles::font(TextStyle::caption2).pointSizeF(),
              TextStyles::font(TextStyle::caption).pointSizeF());
}

TEST(NamedColours, SecondaryTextLiesBetweenTextAndBackgroundInLightAndDarkPalettes) {
    // Light: black on white. Dark: white on a near-black grey of 30, 30, 30.
    for (const auto& [text, window] : {std::pair{QColor(Qt::black), QColor(Qt::white)},
                                       std::pair{QColor(Qt::white), QColor(30, 30, 30)}}) {
        QPalette palette;
        palette.setColor(QPalette::WindowText, text);
        palette.setColor(QPalette::Window, window);
        const int secondary = NamedColours::secondaryText(palette).lightness();
        // With a margin of 40, black on white (lightness 0 and 255) allows 41 to 214, and white on
        // 30, 30, 30 allows 71 to 214, so the secondary colour matches neither end.
        EXPECT_GT(secondary, std::min(text.lightness(), window.lightness()) + 40);
        EXPECT_LT(secondary, std::max(text.lightness(), window.lightness()) - 40);
        EXPECT_NE(NamedColours::quaternaryFill(palette), window);
    }
}
