#pragma once

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>

// The tray icon of the bare Qt baselines: a drawn square with a menu of one item, shown at once.
class BaselineTray {
public:
    BaselineTray() : tray_(icon()) {
        menu_.addAction(QStringLiteral("Quit"), qApp, &QApplication::quit);
        tray_.setContextMenu(&menu_);
        tray_.show();
    }

private:
    static QIcon icon() {
        QPixmap pixmap(22, 22);
        pixmap.fill(Qt::transparent);
        QPainter(&pixmap).fillRect(4, 4, 14, 14, Qt::yellow);
        return QIcon(pixmap);
    }

    // Before the tray, which must go first.
    QMenu menu_;
    QSystemTrayIcon tray_;
};
