#include "app/ApplicationRun.h"
#include "logging/AppPaths.h"

#include <QApplication>

int main(int argc, char** argv) {
    // The name places the data, log and settings folders; it must be set
    // before any of them is used.
    AppPaths::setApplicationName();
    QApplication qapplication(argc, argv);
    ApplicationRun run;
    run.start();
    // The container (owned by the run) saves the windows' context when the
    // run goes.
    return qapplication.exec();
}
