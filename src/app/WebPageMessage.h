// Shown when no web browser could open a page: the page's address in a
// read-only field, selected and focused so that Ctrl+C copies it at once, and
// "OK" as the default button (Return closes it). Modeless, 480 px wide.
#pragma once

#include <QDialog>
#include <QUrl>

class QLineEdit;
class QPushButton;

class WebPageMessage : public QDialog {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 480;

    explicit WebPageMessage(QWidget* parent = nullptr);

    // Shows `page` in place of the address shown so far.
    void setPage(const QUrl& page);

    QLineEdit* addressField() const { return m_address; }
    QPushButton* okButton() const { return m_ok; }

private:
    QLineEdit* m_address = nullptr;
    QPushButton* m_ok = nullptr;
};
