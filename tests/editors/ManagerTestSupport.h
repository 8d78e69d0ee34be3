// A store for the editor tests (private folder, short lock wait, no automatic
// saving) and a file logger whose lines the tests read back.
#pragma once

#include "editors/ManagerWindow.h"
#include "editors/RecordSidebar.h"
#include "logging/AppPaths.h"
#include "logging/FileLogger.h"
#include "model/DBModelContainer.h"
#include "model/DBModelContext.h"
#include "model/DBSchemaV1.h"
#include "support/StoreOpening.h"
#include "support/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QListView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

class EditorStore {
public:
    EditorStore() { open(); }

    // Closes and opens the store again: what a restart would find.
    void reopen() {
        m_container.reset();
        open();
    }

    DBModelContext& context() { return m_container->mainContext(); }
    DBModelContainer& container() { return *m_container; }
    QString path() const { return m_dir.filePath(QStringLiteral("ModbusQuillon.store")); }

private:
    void open() {
        DBStoreConfiguration configuration;
        configuration.storePath = path();
        configuration.busyTimeoutMilliseconds = 50;
        m_container = openStoreOrFail(configuration);
        if (m_container != nullptr) {
            m_container->mainContext().setAutosaveEnabled(false);
        }
    }

    QTemporaryDir m_dir;
    std::unique_ptr<DBModelContainer> m_container;
};

// One line of the log file, split into its parts.
struct LogLine {
    QString level;
    QString component;
    QString function;
    QString message;
    friend bool operator==(const LogLine&, const LogLine&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const LogLine& line) {
    return out << line.level.toStdString() << ' ' << line.component.toStdString() << ' '
               << line.function.toStdString() << ": \"" << line.message.toStdString() << '"';
}

// A logger of its own writing "<name>" in the logs folder (the test program's
// private home), emptied at every configure.
class TestLog {
public:
    explicit TestLog(QString name = QStringLiteral("editors.log"))
        : m_name(std::move(name)) {}

    void configure(bool enabled, enumLogLevel level) {
        QFile::remove(path());
        ASSERT_TRUE(logger.configure(m_name, enabled, level, 4, 5));
    }

    QString path() const { return AppPaths::logsFolder() + QLatin1Char('/') + m_name; }

    std::vector<LogLine> lines() {
        logger.flush();
        static const QRegularExpression pattern(
            QStringLiteral(R"(^\S+ \S+ (\S+) (?:Main|Background) (\S+) (\S+): (.*)$)"));
        std::vector<LogLine> out;
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly)) {
            return out;
        }
        const QStringList text = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (const QString& line : text) {
            if (line.isEmpty()) {
                continue;
            }
            const auto match = pattern.match(line);
            if (!match.hasMatch()) {
                ADD_FAILURE() << "not a log line: " << line.toStdString();
                continue;
            }
            out.push_back(
                {match.captured(1), match.captured(2), match.captured(3), match.captured(4)});
        }
        return out;
    }

    FileLogger logger;

private:
    QString m_name;
};

// The names a manager window lists, top to bottom.
inline QStringList listedNames(const ManagerWindow& window) {
    QStringList names;
    const auto* model = window.sidebar()->records();
    for (int row = 0; row < model->rowCount(); ++row) {
        names << model->index(row).data().toString();
    }
    return names;
}

// Clicks the row of the record called `name`, as a user does.
inline void clickRow(ManagerWindow& window, const QString& name) {
    const int row = static_cast<int>(listedNames(window).indexOf(name));
    ASSERT_GE(row, 0) << name.toStdString();
    QListView* list = window.list();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}
