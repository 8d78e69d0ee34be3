/*
 * Tests AppPaths, where the application support folder follows XDG_DATA_HOME and the library
 * folder follows XDG_STATE_HOME, each with "ModbusQuillon" appended. When the variable is unset,
 * empty or relative, they fall back to the HOME-based defaults. The tests also check that
 * computing a path creates no folder, and that setApplicationName sets the name that names
 * QSettings' file. ScopedEnv puts back every variable it changes when its scope ends.
 */
#include "logging/AppPaths.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <optional>

namespace {

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    // Records whether the variable was set and to what, then applies value; nullopt means unset,
    // which differs from an empty value.
    ScopedEnv(const char* name, std::optional<QByteArray> value)
        : m_name(name)
        , m_previous(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name))
                                                     : std::nullopt) {
        set(value);
    }
    // Restores the earlier state, which unsets the variable if it wasn't set before.
    ~ScopedEnv() { set(m_previous); }

private:
    void set(const std::optional<QByteArray>& value) {
        if (value)
            qputenv(m_name, *value);
        else
            qunsetenv(m_name);
    }
    const char* m_name;
    std::optional<QByteArray> m_previous;
};

TEST(AppPathsTest, FoldersFollowTheXdgVariables) {
    struct Row {
        std::optional<QByteArray> data;
        std::optional<QByteArray> state;
        QString support;
        QString library;
    };
    const QString home = QStringLiteral("/home/tester");
    // The second row shows slashes being normalised: "/s//x/" gives "/s/x/ModbusQuillon". Unset,
    // empty and relative values all give the HOME-based folders.
    const std::vector<Row> table{
        {QByteArray("/d"), QByteArray("/s"), "/d/ModbusQuillon", "/s/ModbusQuillon"},
        {QByteArray("/d/"), QByteArray("/s//x/"), "/d/ModbusQuillon", "/s/x/ModbusQuillon"},
        {std::nullopt, std::nullopt, home + "/.local/share/ModbusQuillon",
         home + "/.local/state/ModbusQuillon"},
        {QByteArray(""), QByteArray(""), home + "/.local/share/ModbusQuillon",
         home + "/.local/state/ModbusQuillon"},
        // Relative values are ignored.
        {QByteArray("rel/data"), QByteArray("./state"), home + "/.local/share/ModbusQuillon",
         home + "/.local/state/ModbusQuillon"},
    };
    // HOME stays fixed for the whole table so the fallback rows have a known home. Each row's
    // ScopedEnv objects restore the XDG variables at the end of their iteration, before the next
    // row sets them.
    ScopedEnv homeEnv("HOME", home.toUtf8());
    for (const Row& row : table) {
        ScopedEnv data("XDG_DATA_HOME", row.data);
        ScopedEnv state("XDG_STATE_HOME", row.state);
        EXPECT_EQ(AppPaths::applicationSupportFolder(), row.support);
        EXPECT_EQ(AppPaths::libraryFolder(), row.library);
        EXPECT_EQ(AppPaths::logsFolder(), row.library + "/logs");
    }
}

// logsFolder returns a path below the state folder, yet that folder must still not exist
// afterwards.
TEST(AppPathsTest, PathsOnlyNoFoldersCreated) {
    const QString state = QDir::tempPath() + "/mq-apppaths-never-created";
    ScopedEnv env("XDG_STATE_HOME", state.toUtf8());
    EXPECT_EQ(AppPaths::logsFolder(), state + "/ModbusQuillon/logs");
    EXPECT_FALSE(QDir(state).exists());
}

TEST(AppPathsTest, ApplicationNameNamesTheSettingsFile) {
    const QString previousApp = QCoreApplication::applicationName();
    const QString previousOrg = QCoreApplication::organizationName();
    // Both names are saved before and restored after, so later tests see the process's earlier
    // names.
    AppPaths::setApplicationName();
    EXPECT_EQ(QCoreApplication::applicationName(), "ModbusQuillon");
    {
        QSettings settings;
        EXPECT_EQ(settings.status(), QSettings::NoError);
        EXPECT_TRUE(settings.fileName().endsWith("/ModbusQuillon/ModbusQuillon.conf"))
            << settings.fileName().toStdString();
    }
    QCoreApplication::setApplicationName(previousApp);
    QCoreApplication::setOrganizationName(previousOrg);
}

} // namespace
