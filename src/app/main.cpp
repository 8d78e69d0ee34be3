#include "logging/AppPaths.h"
#include "model/DBModelContainer.h"

#include <QApplication>
#include <QMainWindow>

#include <cstdio>

int main(int argc, char** argv) {
    AppPaths::setApplicationName();
    QApplication app(argc, argv);

    // The store in its default place; the container creates the folder.
    auto created = DBModelContainer::create({.storePath = DBModelContainer::defaultStorePath()});
    if (!created) {
        std::fprintf(stderr, "Could not open the store: %s\n",
                     qPrintable(created.error().description));
        return 1;
    }
    std::unique_ptr<DBModelContainer> container = std::move(created).value();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ModbusQuillon"));
    window.resize(640, 400);
    window.show();
    const int status = app.exec();
    container->close();
    return status;
}
