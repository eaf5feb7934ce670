// The floor for an idle tray application: a bare Qt tray icon with a menu and one 1-second timer
// that re-reads a small JSON file, as Vesperlock's tick does. Built and run by idle-cost.sh.
#include "BaselineTray.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const BaselineTray tray;
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    QTimer timer;
    int keys = 0;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            keys = static_cast<int>(QJsonDocument::fromJson(file.readAll()).object().size());
        }
    });
    timer.start(1000);
    const int status = app.exec();
    return status + (keys < 0 ? 1 : 0);
}
