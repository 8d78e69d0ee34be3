#include "app/AppShell.h"
#include "app/ModbusQuillonApp.h"
#include "app/QuitOnSignal.h"
#include "logging/AppPaths.h"
#include "model/DBModelContainer.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv) {
    // The name places the data, log and settings folders; it must be set
    // before any of them is used.
    AppPaths::setApplicationName();
    QApplication qapplication(argc, argv);
    // Log-out and shut-down end the run like the Quit command: edits are saved.
    QuitOnSignal quitOnSignal;

    ModbusQuillonApp app;
    // Checked before the store is touched: a second launch must never open,
    // let alone recreate, the store of the running instance.
    if (app.claimInstance() == SingleInstance::Claim::otherInstanceRunning) {
        QObject::connect(&app, &ModbusQuillonApp::handOverFinished, [](bool delivered) {
            if (!delivered)
                std::fputs("ModbusQuillon is already running but did not answer\n", stderr);
            QCoreApplication::exit(delivered ? 0 : 1);
        });
        app.handOverToRunningInstance();
        return qapplication.exec();
    }

    app.init();

    // Declared after app: the windows go before the engine and the store.
    AppShell shell(app.DBContainer().mainContext(), app.executionManager());
    QObject::connect(&app, &ModbusQuillonApp::activationRequested, &shell.registry(),
                     [&shell] { shell.activate(); });
    shell.launch();
    // The container (owned by app) saves the windows' context when app goes.
    return qapplication.exec();
}
