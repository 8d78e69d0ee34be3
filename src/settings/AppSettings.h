// The settings window: a list of the categories "General" and "Support" on
// the left and the selected category's form on the right, or a prompt when
// nothing is selected. Selecting a category builds its form anew, which
// loads the settings row afresh. A form taller or wider than the window (the
// support paths of a long home folder) scrolls; the window keeps its size.
#pragma once

#include <QMainWindow>
#include <QStringList>

#include <optional>

class DBModelContext;
class FileLogger;
class QListWidget;
class QScrollArea;

class AppSettings : public QMainWindow {
    Q_OBJECT
public:
    static inline const QString general = QStringLiteral("General");
    static inline const QString support = QStringLiteral("Support");

    AppSettings(DBModelContext& context, FileLogger& logger, QWidget* parent = nullptr);
    ~AppSettings() override;

    // The categories, in list order.
    QStringList options() const { return {general, support}; }
    std::optional<QString> selectedOption() const { return m_selectedOption; }
    // Selects a category in the list, or clears the selection.
    void setSelectedOption(const std::optional<QString>& option);

    // What the right-hand side shows: a GeneralView, a SupportView or the prompt.
    QWidget* categoryView() const { return m_categoryView; }

private:
    void selectionChanged();
    void showCategory();

    DBModelContext& m_context;
    FileLogger& m_logger;
    QListWidget* m_list = nullptr;
    QScrollArea* m_detail = nullptr;
    QWidget* m_categoryView = nullptr;
    std::optional<QString> m_selectedOption;
};
