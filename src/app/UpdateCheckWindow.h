// The small window that shows an update check: "Checking for updates…" while
// it runs, then a newer version with a button that opens its page in the
// browser, that this copy is up to date, or that the check failed and why.
// Everything that comes from the feed is shown as plain text.
#pragma once

#include "app/UpdateCheckResult.h"

#include <QDialog>

class QLabel;
class QPushButton;

class UpdateCheckWindow : public QDialog {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 440;

    explicit UpdateCheckWindow(QString currentVersion, QWidget* parent = nullptr);

    void showChecking();
    void showResult(const UpdateCheckResult& result);

    QString headline() const;
    QString detail() const;
    // The page of a newer version, shown and opened by the page button.
    QLabel* pageLabel() const { return m_pageText; }
    QPushButton* pageButton() const { return m_pageButton; }
    QPushButton* closeButton() const { return m_close; }

private:
    void present(const QString& headline, const QString& detail);

    QString m_currentVersion;
    QUrl m_page;
    QLabel* m_headline = nullptr;
    QLabel* m_detail = nullptr;
    QLabel* m_pageText = nullptr;
    QPushButton* m_pageButton = nullptr;
    QPushButton* m_close = nullptr;
};
