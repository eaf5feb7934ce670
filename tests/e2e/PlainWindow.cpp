// A window of one colour for the desktop tests: a program a user opens while the overlay is up.
//   e2e_window TITLE COLOUR X Y WIDTH HEIGHT
#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 7) {
        return 2;
    }
    QWidget window;
    window.setWindowTitle(arguments[1]);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(arguments[2]));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(arguments[3].toInt(), arguments[4].toInt(), arguments[5].toInt(),
                       arguments[6].toInt());
    window.show();
    return QApplication::exec();
}
