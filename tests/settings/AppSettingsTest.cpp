/*
 * Tests the settings window, which lists two categories, General and Support, and shows the
 * selected one's form beside the list. Rows are clicked in the list's viewport as a user would
 * click them, and Control-clicking the selected row deselects it, which puts a prompt label where
 * the form was. Each selection builds its form anew, so the form shows the settings row as it is
 * at that moment. The screenshot test checks that every state fits the screen and shows its
 * controls whole, and that switching logging off greys the logging labels out in the drawn pixels.
 */
#include "settings/AppSettings.h"

#include "SettingsTestSupport.h"
#include "settings/GeneralView.h"
#include "settings/SupportView.h"
#include "support/ScreenFit.h"
#include "support/WidgetTestSupport.h"
#include "widgets/WrappingText.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>

namespace {

// context(), logger, row and startLogging come from SettingsFixture.
struct AppSettingsTest : SettingsFixture {
    QListWidget* list(AppSettings& window) {
        return findByAccessibleName<QListWidget>(&window, QStringLiteral("Categories"));
    }
    // Clicks a category's row as a user does; with Control, the selected row
    // is deselected.
    void clickCategory(AppSettings& window, int row, Qt::KeyboardModifiers modifiers = {}) {
        QListWidget* categories = list(window);
        const QRect rect = categories->visualItemRect(categories->item(row));
        // Items live in the viewport, so the click goes there at the centre of the row's visual
        // rectangle.
        QTest::mouseClick(categories->viewport(), Qt::LeftButton, modifiers, rect.center());
    }
};

} // namespace

TEST_F(AppSettingsTest, OpensOnGeneralWithBothCategoriesInBold) {
    AppSettings window(context(), logger);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Settings"));
    EXPECT_EQ(window.options(), (QStringList{"General", "Support"}));
    EXPECT_EQ(window.selectedOption(), std::optional<QString>(QStringLiteral("General")));
    EXPECT_NE(qobject_cast<GeneralView*>(window.categoryView()), nullptr);

    QListWidget* categories = list(window);
    ASSERT_NE(categories, nullptr);
    ASSERT_EQ(categories->count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(categories->item(i)->text(), window.options().at(i));
        // Both category rows are drawn in bold.
        EXPECT_TRUE(categories->item(i)->font().bold());
    }
    EXPECT_TRUE(categories->item(0)->isSelected());
}

TEST_F(AppSettingsTest, SelectingACategoryBuildsItsFormAnewAndClearingShowsThePrompt) {
    AppSettings window(context(), logger);
    // The window must be shown and exposed before mouse clicks can reach its list.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A QPointer becomes null when its widget is destroyed, so it shows whether the General form
    // was thrown away on the switch.
    QPointer<QWidget> general = window.categoryView();

    clickCategory(window, 1);
    EXPECT_EQ(window.selectedOption(), std::optional<QString>(QStringLiteral("Support")));
    EXPECT_NE(qobject_cast<SupportView*>(window.categoryView()), nullptr);
    EXPECT_TRUE(general.isNull()) << "the General form was kept";

    clickCategory(window, 0);
    EXPECT_NE(qobject_cast<GeneralView*>(window.categoryView()), nullptr);

    // Control-clicking the selected row deselects it and leaves no selected option.
    clickCategory(window, 0, Qt::ControlModifier);
    EXPECT_EQ(window.selectedOption(), std::nullopt);
    auto* prompt = qobject_cast<QLabel*>(window.categoryView());
    ASSERT_NE(prompt, nullptr);
    EXPECT_EQ(prompt->text(), QStringLiteral("Select a catagory from the list on the left"));
    // Waits for the prompt to be visible, since it may appear only after pending events have run.
    EXPECT_TRUE(waitUntil([&] { return prompt->isVisible(); }));

    // Selecting by name also selects the matching row in the list.
    window.setSelectedOption(QStringLiteral("Support"));
    EXPECT_TRUE(list(window)->item(1)->isSelected());
    EXPECT_NE(qobject_cast<SupportView*>(window.categoryView()), nullptr);
}

// Each form loads the row as it comes: a change made while the other form
// was shown is there.
TEST_F(AppSettingsTest, EachFormShowsTheRowAsItIsWhenSelected) {
    startLogging();
    AppSettings window(context(), logger);
    window.setSelectedOption(QStringLiteral("Support"));
    // Both changes are made while the Support form is shown, so the General form has not seen
    // them.
    row->setLogname(QStringLiteral("renamed.log"));
    logger.setLogEnabled(false); // drifted from the row
    window.setSelectedOption(QStringLiteral("General"));
    // Building the General form again turns the logger's log back on instead of keeping the
    // drifted state.
    EXPECT_TRUE(logger.logEnabled());
    window.setSelectedOption(QStringLiteral("Support"));
    // The rebuilt Support form shows the logname as the row now holds it.
    const auto texts = window.categoryView()->findChildren<WrappingText*>();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](WrappingText* text) {
        return text->text() == QStringLiteral("renamed.log");
    }));
}

// The window in each of its states, at its smallest and larger: it fits the
// screen and shows every control whole, and switching logging off greys the
// logging rows out as drawn.
TEST_F(AppSettingsTest, Screenshots) {
    startLogging();
    row->setWaitOnModbusDeviceBusy(true);
    // Long paths test whether the forms still fit and show their text whole.
    row->setLogURL(
        QStringLiteral("/home/engineer/.local/state/ModbusQuillon/logs/modbusQuillon.log"));
    row->setSqlDBPath(QStringLiteral("/home/engineer/.local/share/ModbusQuillon"));
    row->setSqlLiteCmd(QStringLiteral(
        "sqlite3 \"/home/engineer/.local/share/ModbusQuillon/ModbusQuillon.store\""));
    AppSettings window(context(), logger);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    expectShowsWhole(&window);
    EXPECT_FALSE(saveScreenshot(&window, "settings-general").isEmpty());
    // A logging row's label: its text as drawn, in the enabled and the greyed-out colour.
    const auto* sizeLabel = findByAccessibleName<QLabel>(
        window.categoryView(), QStringLiteral("Maximum log size (MBytes):"));
    ASSERT_NE(sizeLabel, nullptr);
    // Window coordinates let the rectangle index a grab of the whole window.
    const QRect sizeLabelRect = rectIn(sizeLabel, &window);
    const QColor text = sizeLabel->palette().color(QPalette::Active, QPalette::WindowText);
    const QColor greyed = sizeLabel->palette().color(QPalette::Disabled, QPalette::WindowText);
    // The two colours must differ, or the pixel counts below could not tell the enabled label from
    // the greyed one.
    ASSERT_NE(text, greyed);
    // More than 10 pixels within 8 of the enabled colour show that the label is drawn enabled.
    EXPECT_GT(pixelsNear(window.grab().toImage(), sizeLabelRect, text, 8), 10);

    row->setLogging(false);
    expectShowsWhole(&window);
    const QImage loggingOff = window.grab().toImage();
    // With logging off, no pixel is near the enabled colour and more than 10 are near the greyed
    // one.
    EXPECT_EQ(pixelsNear(loggingOff, sizeLabelRect, text, 8), 0) << "the label is not greyed out";
    EXPECT_GT(pixelsNear(loggingOff, sizeLabelRect, greyed, 8), 10);
    EXPECT_FALSE(saveScreenshot(&window, "settings-general-logging-off").isEmpty());

    window.setSelectedOption(QStringLiteral("Support"));
    // Runs events for 50 ms so the new form is laid out before it is checked.
    runEventsFor(std::chrono::milliseconds(50));
    expectShowsWhole(&window);
    EXPECT_FALSE(saveScreenshot(&window, "settings-support").isEmpty());

    window.setSelectedOption(std::nullopt);
    expectShowsWhole(&window);
    EXPECT_FALSE(saveScreenshot(&window, "settings-no-category").isEmpty());

    window.setSelectedOption(QStringLiteral("General"));
    // The smallest size the layout allows.
    window.resize(window.minimumSizeHint());
    runEventsFor(std::chrono::milliseconds(50));
    expectShowsWhole(&window);
    EXPECT_FALSE(saveScreenshot(&window, "settings-general-smallest").isEmpty());
    // Large, as far as the screen allows.
    window.resize(boundedToScreen(&window, QSize(1000, 700)));
    runEventsFor(std::chrono::milliseconds(50));
    expectShowsWhole(&window);
    EXPECT_FALSE(saveScreenshot(&window, "settings-general-large").isEmpty());
}
