// Asked at quit when the edits still pending could not be saved: the user
// reads what was not saved and why, and chooses to quit anyway (the edits are
// lost) or to stay (they stay on screen and the automatic save tries again).
#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

class QuitSaveQuestion {
public:
    static inline const QString quitAnywayText = QStringLiteral("Quit Anyway");
    static inline const QString stayText = QStringLiteral("Don\u2019t Quit");

    // Opens the question on `parent` (a sheet) or on its own; `quitAnyway`
    // runs when the user chooses to quit. The box deletes itself once answered.
    static QMessageBox* ask(QWidget* parent, const QString& whatWasNotSaved,
                            std::function<void()> quitAnyway);
};
