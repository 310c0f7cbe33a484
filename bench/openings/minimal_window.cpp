// The yardstick of the start-up benchmark: a Qt 6 window of the program's size with nothing in it,
// started and shown the way the program starts and shows its own.
//     minimal-window TITLE

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("minimal-window"));
    window.resize(1010, 680);
    window.show();
    return app.exec();
}
