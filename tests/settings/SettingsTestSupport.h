// A settings row in the windows' context of a temporary store, and a file
// logger writing into a temporary state folder, linked as the application
// links them at start-up.
//
//     struct MyTest : SettingsFixture {};
//     TEST_F(MyTest, ...) {
//         startLogging("DEBUG");           // row and logger: on, at DEBUG
//         GeneralView view(context(), logger);
//         ...
//         EXPECT_EQ(logMessages(), QStringList{"INFO Main AppSettingsView GeneralView: ..."});
//     }
#pragma once

#include "engine/EngineStore.h"
#include "logging/FileLogger.h"
#include "model/DBSchemaV1.h"
#include "settings/LogSettingsLink.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Clicks a check box's indicator, as a user does.
inline void clickCheckBox(QCheckBox* box) {
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator =
        box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, indicator.center());
}

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(stateHome.isValid());
        ASSERT_TRUE(store.isOpen());
        previousState = qgetenv("XDG_STATE_HOME");
        qputenv("XDG_STATE_HOME", QFile::encodeName(stateHome.path()));
        row = store.settings();
        link = std::make_unique<LogSettingsLink>(*row, logger);
    }
    void TearDown() override { qputenv("XDG_STATE_HOME", previousState); }

    DBModelContext& context() { return store.context(); }

    // Puts logging on at `level` in the row, and configures the logger from
    // the row as start-up does.
    void startLogging(const QString& level = QStringLiteral("DEBUG")) {
        row->setLogging(true);
        row->setLogLevel(level);
        ASSERT_TRUE(
            logger.configure(row->logname(), row->logging(),
                             enumLogLevelFromRawValue(row->logLevel()).value_or(enumLogLevel::info),
                             row->logMaxFileSize(), row->logRotationCount()));
    }

    // The log file's lines without their time: "LEVEL Main Component function: message".
    QStringList logMessages() {
        logger.flush();
        QFile file(logger.logURL());
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        static const QRegularExpression time(QStringLiteral(R"(^\d\d-\S+-\d{4} \S+ )"));
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty()) {
                lines.append(QString::fromUtf8(line).remove(time));
            }
        }
        return lines;
    }

    QTemporaryDir stateHome;
    QByteArray previousState;
    EngineStore store;
    FileLogger logger;
    DBSchemaV1::DBModelApp* row = nullptr;
    std::unique_ptr<LogSettingsLink> link;
};
