// The notice shown at a launch that had to recreate the store: a title, what
// happened and what the user must do again, where the old store was kept, and
// "OK" as the default button (Return closes it). Modeless, 480 px wide and as
// tall as its text, which is always shown whole. It informs only: nothing is
// stored.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class WrappingText;

class DatabaseResetNotice : public QDialog {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 480;
    static inline const QString message = QStringLiteral(
        "The application database could not be opened and had to be recreated.\n\n"
        "Previously saved Devices, Requests, Macros, Panels and application settings must be "
        "recreated.");

    // The sentence that names where the old store was kept.
    static QString keptText(const QString& keptStore);

    // `keptStore`: the path the old store was moved to; empty when it was not.
    explicit DatabaseResetNotice(const QString& keptStore = {}, QWidget* parent = nullptr);

    QLabel* messageLabel() const { return m_message; }
    // The kept store's sentence; null when nothing was kept.
    WrappingText* keptLabel() const { return m_kept; }
    QPushButton* okButton() const { return m_ok; }

    // Closes the notice.
    void dismiss();

private:
    QLabel* m_message = nullptr;
    WrappingText* m_kept = nullptr;
    QPushButton* m_ok = nullptr;
};
