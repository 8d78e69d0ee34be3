/*
 * Builds and opens the window-modal warning that offers to quit with unsaved edits lost or to
 * stay; only the destructive button runs the caller's callback.
 */
#include "app/QuitSaveQuestion.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>

QMessageBox* QuitSaveQuestion::ask(QWidget* parent, const QString& whatWasNotSaved,
                                   std::function<void()> quitAnyway) {
    auto* box = new QMessageBox(parent);
    // The box deletes itself once closed, so QuitSave's guarded pointer to it clears and its
    // destroyed handler returns the run to idle.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Modbus Quillon"));
    // Texts of the store and of records are shown as they are, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(
        QStringLiteral("Some changes could not be saved. If you quit now, they are lost."));
    box->setInformativeText(whatWasNotSaved);
    QPushButton* quit = box->addButton(quitAnywayText, QMessageBox::DestructiveRole);
    QPushButton* stay = box->addButton(stayText, QMessageBox::RejectRole);
    // Enter and Escape both choose staying, so no key press alone loses the edits.
    box->setDefaultButton(stay);
    box->setEscapeButton(stay);
    QObject::connect(box, &QMessageBox::buttonClicked, box,
                     [quit, quitAnyway = std::move(quitAnyway)](QAbstractButton* clicked) {
                         if (clicked == quit) {
                             quitAnyway();
                         }
                     });
    // open() returns at once; the answer arrives later through buttonClicked.
    box->open();
    return box;
}
