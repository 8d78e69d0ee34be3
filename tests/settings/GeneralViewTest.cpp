/*
 * Widget tests for the general settings form. They drive it by keyboard, mouse and accessible
 * names, then check that each control reads and writes the shared settings row and, through the
 * row's LogSettingsLink, the file logger. The fixture gets a temporary store, the settings row, a
 * logger and a link from SettingsFixture. Each test sets up the row and logger first and then
 * calls open(), which builds the form and finds its six controls. The last test builds the form
 * with no fixture and no stored row.
 */
#include "settings/GeneralView.h"

#include "SettingsTestSupport.h"
#include "editors/Devices.h"
#include "fields/ValueStepper.h"
#include "support/WidgetTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

using DBSchemaV1::DBModelApp;

namespace {

// The control pointers come from findChild calls on the form, so they stay valid only while view
// lives. Each test calls open() before touching them.
struct GeneralViewTest : SettingsFixture {
    // Opens the form as the window does and finds its controls as a screen
    // reader would.
    void open() {
        view = std::make_unique<GeneralView>(context(), logger);
        view->show();
        // Waiting until the window is exposed makes the later key and mouse clicks land on a shown
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        waitSwitch = findByAccessibleName<QCheckBox>(view.get(), "Wait for busy Modbus Device");
        loggingSwitch = findByAccessibleName<QCheckBox>(view.get(), "Enable Logging");
        // A screen reader hears a picker's current text as its name and finds
        // it through its form row's label, which the labels test checks.
        level = view->findChild<QComboBox*>();
        // The guard keeps this check from touching a null picker. A missing picker is reported by
        // the assertion below.
        if (level != nullptr) {
            EXPECT_EQ(level->accessibleName(), QStringLiteral("Log level"));
        }
        size = findByAccessibleName<ValueStepper>(view.get(), "Maximum log size in MBytes");
        count = findByAccessibleName<ValueStepper>(view.get(), "Maximum quantity of log files");
        defaults = findByAccessibleName<QPushButton>(view.get(), "Defaults");
        // All six lookups must succeed before any test uses the pointers.
        ASSERT_TRUE(waitSwitch && loggingSwitch && level && size && count && defaults);
    }

    // Sends the key once per press, so each press goes through the stepper's own key handling. For
    // example, step(count, Qt::Key_Down, 2) from 5 leaves 3.
    static void step(ValueStepper* stepper, Qt::Key key, int times = 1) {
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(stepper, key);
        }
    }
    // The label standing before a control in its row.
    QLabel* labelOf(QWidget* control) const {
        // Scans every label in the form for the one whose buddy is the control. It returns null
        // when no label is tied to it, which callers assert against.
        for (QLabel* label : view->findChildren<QLabel*>()) {
            if (label->buddy() == control) {
                return label;
            }
        }
        return nullptr;
    }

    std::unique_ptr<GeneralView> view;
    QCheckBox* waitSwitch = nullptr;
    QCheckBox* loggingSwitch = nullptr;
    QComboBox* level = nullptr;
    ValueStepper* size = nullptr;
    ValueStepper* count = nullptr;
    QPushButton* defaults = nullptr;
};

} // namespace

TEST_F(GeneralViewTest, ControlsCarryTheirLabelsNamesAndHints) {
    open();
    struct Expected {
        QWidget* control;
        const char* label;
        const char* hint;
    };
    // For each control, its row label must be tied to it as buddy, show the exact text, carry no
    // accessible name of its own, and the control must carry the hint as its description.
    for (const Expected& e : {
             Expected{waitSwitch, "Wait for busy Modbus Device",
                      "Select to wait on busy Modbus Device"},
             Expected{loggingSwitch, "Enable logging", "Select to enable logging"},
             Expected{level, "Log level:", "Select log level"},
             Expected{size,
                      "Maximum log size (MBytes):", "Select the maximum log size in MegaBytes"},
             Expected{count, "Maximum log files:",
                      "Select the maximum quantity of log files to retain before rotation"},
         }) {
        SCOPED_TRACE(e.label);
        QLabel* label = labelOf(e.control);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QString::fromUtf8(e.label));
        EXPECT_TRUE(label->accessibleName().isEmpty()) << "a named label hides its text";
        EXPECT_EQ(e.control->accessibleDescription(), QString::fromUtf8(e.hint));
    }
    EXPECT_EQ(defaults->text(), QStringLiteral("Defaults"));
    EXPECT_EQ(defaults->accessibleDescription(),
              QStringLiteral("Select to reset to default values"));

    QStringList items;
    for (int i = 0; i < level->count(); ++i) {
        items.append(level->itemText(i));
    }
    // Eight levels run from most to least severe, so INFO is index 6 and DEBUG index 7, as
    // LevelIsWrittenOnlyWhenTheUserPicksOne relies on.
    EXPECT_EQ(items, (QStringList{"EMERGENCY", "ALERT", "CRITICAL", "ERROR", "WARNING", "NOTICE",
                                  "INFO", "DEBUG"}));
    // These bounds are the ones SteppersStopAtTheirBounds pushes against.
    EXPECT_EQ(size->minimum(), 1u);
    EXPECT_EQ(size->maximum(), 10u);
    EXPECT_EQ(count->minimum(), 1u);
    EXPECT_EQ(count->maximum(), 100u);
}

TEST_F(GeneralViewTest, UntickingLoggingGreysTheLevelAndBothStepperRowsAndKeepsTheirValues) {
    // startLogging leaves the row and logger on at DEBUG. The 4 and 5 checked below are the size
    // and count the row holds at that point.
    startLogging();
    open();
    EXPECT_TRUE(level->isEnabled());
    // Unticking must switch the row and logger off and grey the level picker, both steppers and
    // their labels. The busy switch stays usable, and the shown values stay as they were.
    clickCheckBox(loggingSwitch);

    EXPECT_FALSE(row->logging());
    EXPECT_FALSE(logger.logEnabled());
    EXPECT_FALSE(level->isEnabled());
    for (ValueStepper* stepper : {size, count}) {
        EXPECT_FALSE(stepper->isEnabled());
        EXPECT_FALSE(labelOf(stepper)->isEnabled()) << "the whole row greys";
    }
    EXPECT_TRUE(waitSwitch->isEnabled());
    EXPECT_EQ(level->currentText(), QStringLiteral("DEBUG"));
    EXPECT_EQ(size->value(), 4u);
    EXPECT_EQ(count->value(), 5u);
    EXPECT_EQ(row->logLevel(), QStringLiteral("DEBUG"));

    // Ticking again brings back the row, the logger and all three controls.
    clickCheckBox(loggingSwitch);
    EXPECT_TRUE(row->logging());
    EXPECT_TRUE(logger.logEnabled());
    EXPECT_TRUE(level->isEnabled() && size->isEnabled() && count->isEnabled());
}

TEST_F(GeneralViewTest, EachStepperChangesOnlyItsOwnLoggerField) {
    startLogging();
    open();
    // Count goes from 5 to 3 through two presses; the logger's size must stay at 4.
    step(count, Qt::Key_Down, 2);
    EXPECT_EQ(row->logRotationCount(), 3u);
    EXPECT_EQ(logger.logRotationCount(), 3u);
    EXPECT_EQ(logger.logMaxFileSize(), 4u);

    // Size goes from 4 to 2. Count, level and the enabled flag must be untouched.
    step(size, Qt::Key_Down, 2);
    EXPECT_EQ(row->logMaxFileSize(), 2u);
    EXPECT_EQ(logger.logMaxFileSize(), 2u);
    EXPECT_EQ(logger.logRotationCount(), 3u);
    EXPECT_EQ(logger.logLevel(), enumLogLevel::debug);
    EXPECT_TRUE(logger.logEnabled());
}

TEST_F(GeneralViewTest, SteppersStopAtTheirBounds) {
    startLogging();
    open();
    struct Case {
        ValueStepper* stepper;
        // A pointer to the row getter that stores this stepper's value, called as row->*stored.
        std::uint64_t (DBModelApp::*stored)() const;
        std::uint64_t maximum;
    };
    for (const Case& c : {Case{size, &DBModelApp::logMaxFileSize, 10},
                          Case{count, &DBModelApp::logRotationCount, 100}}) {
        SCOPED_TRACE(c.maximum);
        // Twelve page presses and one more step overshoot either range. The value must clamp at
        // the maximum in both the stepper and the row, and later at the minimum 1.
        step(c.stepper, Qt::Key_PageUp, 12);
        step(c.stepper, Qt::Key_Up);
        EXPECT_EQ(c.stepper->value(), c.maximum);
        EXPECT_EQ((row->*c.stored)(), c.maximum);
        step(c.stepper, Qt::Key_PageDown, 12);
        step(c.stepper, Qt::Key_Down);
        EXPECT_EQ(c.stepper->value(), 1u);
        EXPECT_EQ((row->*c.stored)(), 1u);
    }
    // Through the link, the logger also ends at 1 for both fields.
    EXPECT_EQ(logger.logMaxFileSize(), 1u);
    EXPECT_EQ(logger.logRotationCount(), 1u);
}

// The switches follow changes made elsewhere, and write none of them back.
TEST_F(GeneralViewTest, SwitchesFollowChangesMadeElsewhere) {
    open();
    // Each of the four setter calls below flips a value, so exactly four signals come from the
    // test itself. Any extra one would be a write from the form.
    QSignalSpy changes(row, &DBEntity::propertyChanged);
    for (const bool on : {!row->waitOnModbusDeviceBusy(), row->waitOnModbusDeviceBusy()}) {
        row->setWaitOnModbusDeviceBusy(on);
        EXPECT_EQ(waitSwitch->isChecked(), on);
    }
    for (const bool on : {!row->logging(), row->logging()}) {
        row->setLogging(on);
        EXPECT_EQ(loggingSwitch->isChecked(), on);
    }
    EXPECT_EQ(changes.count(), 4);
}

TEST_F(GeneralViewTest, LevelIsWrittenOnlyWhenTheUserPicksOne) {
    startLogging(QStringLiteral("INFO"));
    open();
    // INFO is at index 6, so one Down press picks DEBUG, which the form writes to the row and the
    // link passes to the logger.
    EXPECT_EQ(level->currentIndex(), 6);
    QTest::keyClick(level, Qt::Key_Down);
    EXPECT_EQ(row->logLevel(), QStringLiteral("DEBUG"));
    EXPECT_EQ(logger.logLevel(), enumLogLevel::debug);

    // A change made elsewhere shows in the picker and is not written back.
    QSignalSpy changes(row, &DBEntity::propertyChanged);
    row->setLogLevel(QStringLiteral("ERROR"));
    EXPECT_EQ(level->currentText(), QStringLiteral("ERROR"));
    // The one signal is the setLogLevel call itself; the picker only follows it.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(logger.logLevel(), enumLogLevel::error);
}

TEST_F(GeneralViewTest, OpeningShowsTheRowAsItIsWritesNothingAndAlignsTheLogger) {
    struct Case {
        const char* what;
        QString level;
        std::uint64_t size;
        std::uint64_t count;
        int index;
        enumLogLevel loggerLevel;
    };
    // Lowercase "info" matches no picker item, so the index is -1 while the logger falls back to
    // info. 500 and 0 lie outside the steppers' ranges, yet they must show as they are without
    // being rewritten.
    const Case cases[] = {
        {"a level text that names no level", QStringLiteral("info"), 4, 5, -1, enumLogLevel::info},
        {"size and count from an old store", QStringLiteral("WARNING"), 500, 0, 4,
         enumLogLevel::warning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The logger starts elsewhere than the row.
        ASSERT_TRUE(logger.configure(QStringLiteral("t.log"), false, enumLogLevel::debug, 1, 2));
        // The old link is dropped first, so the row edits below do not reach the logger on their
        // own.
        link.reset();
        row->setLogging(true);
        row->setLogLevel(c.level);
        row->setLogMaxFileSize(c.size);
        row->setLogRotationCount(c.count);
        link = std::make_unique<LogSettingsLink>(*row, logger);

        QSignalSpy changes(row, &DBEntity::propertyChanged);
        open();
        // Opening must not write anything back, even values the controls cannot pick, such as an
        // unknown level or size 500.
        EXPECT_EQ(changes.count(), 0) << "opening rewrote the row";
        EXPECT_EQ(row->logLevel(), c.level);
        EXPECT_EQ(level->currentIndex(), c.index);
        EXPECT_EQ(size->value(), c.size);
        EXPECT_EQ(count->value(), c.count);

        EXPECT_TRUE(logger.logEnabled());
        EXPECT_EQ(logger.logLevel(), c.loggerLevel);
        EXPECT_EQ(logger.logMaxFileSize(), c.size);
        EXPECT_EQ(logger.logRotationCount(), c.count);
    }
}

TEST_F(GeneralViewTest, DefaultsLogsUnderTheSettingsBeforeThenResetsLoggingOnly) {
    // The reset line is written only when logging is on at a level that lets INFO through. At
    // WARNING it is dropped, and with logging off nothing is written.
    const QString line = QStringLiteral("INFO Main AppSettingsView GeneralView: Reset to defaults");
    struct Case {
        const char* what;
        bool logging;
        QString level;
        std::uint64_t size;
        std::uint64_t count;
        QString logname;
        QStringList lines;
        bool changes;
    };
    const Case cases[] = {
        {"on at INFO", true, "INFO", 4, 5, "modbusQuillon.log", {line}, true},
        {"on at WARNING", true, "WARNING", 4, 5, "modbusQuillon.log", {}, true},
        {"on at DEBUG, 9 MB, 50 files, own file name",
         true,
         "DEBUG",
         9,
         50,
         "custom.log",
         {line},
         true},
        {"already at the defaults", false, "INFO", 4, 5, "modbusQuillon.log", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh state folder, as the fixture's set-up does, so logMessages reads
        // only that case's lines.
        QTemporaryDir state;
        qputenv("XDG_STATE_HOME", QFile::encodeName(state.path()));
        // With the link down, startLogging configures the logger straight from the row, taking
        // this case's file name, size and count. setLogEnabled then matches the logger to the
        // row's switch by hand.
        link.reset();
        row->setLogname(c.logname);
        row->setLogMaxFileSize(c.size);
        row->setLogRotationCount(c.count);
        row->setWaitOnModbusDeviceBusy(true);
        row->setLogURL(QStringLiteral("/logs/x.log"));
        row->setSqlDBPath(QStringLiteral("/data"));
        row->setSqlLiteCmd(QStringLiteral("sqlite3 \"/data/s\""));
        startLogging(c.level);
        row->setLogging(c.logging);
        logger.setLogEnabled(c.logging);
        link = std::make_unique<LogSettingsLink>(*row, logger);
        open();

        QSignalSpy changes(row, &DBEntity::propertyChanged);
        QTest::mouseClick(defaults, Qt::LeftButton);

        EXPECT_EQ(logMessages(), c.lines);
        // The case already at the defaults, with logging off, expects no row signal at all.
        EXPECT_EQ(changes.count() > 0, c.changes);
        EXPECT_FALSE(row->logging());
        EXPECT_EQ(row->logname(), QStringLiteral("modbusQuillon.log"));
        EXPECT_EQ(row->logLevel(), QStringLiteral("INFO"));
        EXPECT_EQ(row->logMaxFileSize(), 4u);
        EXPECT_EQ(row->logRotationCount(), 5u);
        // Only the logging fields are reset. The busy switch, the log URL and the SQL texts keep
        // their values.
        EXPECT_TRUE(row->waitOnModbusDeviceBusy());
        EXPECT_EQ(row->logURL(), QStringLiteral("/logs/x.log"));
        EXPECT_EQ(row->sqlDBPath(), QStringLiteral("/data"));
        EXPECT_EQ(row->sqlLiteCmd(), QStringLiteral("sqlite3 \"/data/s\""));

        EXPECT_FALSE(logger.logEnabled());
        EXPECT_EQ(logger.logLevel(), enumLogLevel::info);
        EXPECT_EQ(logger.logMaxFileSize(), 4u);
        EXPECT_EQ(logger.logRotationCount(), 5u);
        // The logger keeps its configured file name even though the row's name goes back to the
        // default.
        EXPECT_EQ(logger.logFilename(), c.logname) << "the file name is never applied";

        EXPECT_FALSE(loggingSwitch->isChecked());
        EXPECT_FALSE(level->isEnabled());
        EXPECT_EQ(level->currentText(), QStringLiteral("INFO"));
        EXPECT_EQ(size->value(), 4u);
        EXPECT_EQ(count->value(), 5u);
        EXPECT_TRUE(waitSwitch->isChecked());
    }
}

// Logging switched on at DEBUG in the Settings window reaches the lines the
// Devices manager writes when a Device is added there.
TEST_F(GeneralViewTest, LoggerFollowsAtOnceWhenLoggingIsSwitchedOn) {
    startLogging(QStringLiteral("INFO"));
    // The existing comment describes the state seeding leaves. The logger is switched off by hand
    // as well, since it was configured on.
    row->setLogging(false); // as seeding leaves it: configured, switched off
    logger.setLogEnabled(false);
    open();
    clickCheckBox(loggingSwitch);
    level->setFocus();
    QTest::keyClick(level, Qt::Key_Down); // INFO -> DEBUG
    ASSERT_EQ(row->logLevel(), QStringLiteral("DEBUG"));

    // The Devices manager is built with the same logger, so its lines must follow the level just
    // picked in the form.
    Devices devices(context(), logger);
    devices.show();
    QTest::mouseClick(devices.addButton(), Qt::LeftButton);
    const auto added = context().fetch<DBSchemaV1::DBModelDevice>();
    ASSERT_TRUE(added);
    ASSERT_EQ(added.value().size(), 1);
    EXPECT_FALSE(context().hasChanges()) << "the add saved";
    // The ID is written without braces and in upper case, the form the expected log lines use.
    const QString id = added.value().first()->deviceID().toString(QUuid::WithoutBraces).toUpper();

    // The whole log holds just these two DEBUG lines.
    EXPECT_EQ(logMessages(),
              (QStringList{"DEBUG Main DevicesView body: Attempting to add new Device: " + id,
                           "DEBUG Main DevicesView body: Addition of new Device was successful: " +
                               id + ")"}));
}

TEST(GeneralViewWithoutRowTest, EditsAnUnsavedRowWhoseLoggingStillReachesTheLogger) {
    // With no fixture, the form has no stored settings row to use. It edits its own row, which has
    // no model context and starts at INFO.
    EngineStore store;
    FileLogger logger;
    auto view = std::make_unique<GeneralView>(store.context(), logger);
    EXPECT_EQ(view->appSettingsRow().modelContext(), nullptr);
    EXPECT_EQ(view->appSettingsRow().logLevel(), QStringLiteral("INFO"));

    auto* loggingSwitch = findByAccessibleName<QCheckBox>(view.get(), "Enable Logging");
    ASSERT_NE(loggingSwitch, nullptr);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    clickCheckBox(loggingSwitch);
    EXPECT_TRUE(view->appSettingsRow().logging());
    EXPECT_TRUE(logger.logEnabled());
    // resetToDefaults switches logging off in the logger too, through the form's own link.
    view->resetToDefaults();
    EXPECT_FALSE(logger.logEnabled());

    // Nothing reaches the store: no settings row is saved and no change is pending.
    EXPECT_EQ(store.context().fetchCount<DBSchemaV1::DBModelApp>().value(), 0);
    EXPECT_FALSE(store.context().hasChanges());
    view.reset(); // the row and its link go with the form
    EXPECT_FALSE(logger.logEnabled());
}
