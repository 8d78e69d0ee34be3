#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication::setApplicationName(QStringLiteral("ModbusQuillon"));
    QApplication app(argc, argv);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("ModbusQuillon"));
    window.setCentralWidget(new QLabel(QStringLiteral("ModbusQuillon")));
    window.resize(640, 400);
    window.show();
    return app.exec();
}
