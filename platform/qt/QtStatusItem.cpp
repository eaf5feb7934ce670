/*
 * Wraps a QSystemTrayIcon whose left click and context menu both open the QtMenu held in menu_.
 * setButtonImage and setMenu each show the icon. setMenu falls back to the application window icon
 * when the tray is not yet visible, and vesperlockIcon picks the resource icon or a painted
 * fallback.
 */
#include "platform/qt/QtStatusItem.h"

#include "platform/qt/QtMenu.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace vesperlock::platform::qt {

namespace {
// Paints, on a transparent 64 by 64 pixmap, a crescent made by cutting one circle out of an offset
// one, with a Z-shaped stroke at its top right.
QIcon drawnMoon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath moon;
    moon.addEllipse(QPointF(26, 38), 23, 23);
    QPainterPath bite;
    bite.addEllipse(QPointF(38, 22), 21, 21);
    painter.fillPath(moon.subtracted(bite), QColor(0xf4, 0xd3, 0x5e));
    painter.setPen(QPen(QColor(0xdf, 0xe6, 0xff), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({{41, 8}, {53, 8}, {41, 22}, {53, 22}}));
    return QIcon(pixmap);
}
} // namespace

QtStatusItem::QtStatusItem() {
    // Clicking the icon opens the menu, as the right button does.
    QObject::connect(&tray_, &QSystemTrayIcon::activated, &tray_,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         // menu_ may hold a non-Qt menu or none, in which case a click does
                         // nothing.
                         auto* qtMenu = dynamic_cast<QtMenu*>(menu_.get());
                         if (reason == QSystemTrayIcon::Trigger && qtMenu) {
                             qtMenu->menu().popup(QCursor::pos());
                         }
                     });
}

QtStatusItem::~QtStatusItem() {
    tray_.hide();
    // Detaches the context menu so the tray no longer points into menu_.
    tray_.setContextMenu(nullptr);
}

QIcon QtStatusItem::vesperlockIcon() {
    QIcon icon(QStringLiteral(":/vesperlock/vesperlock.svg"));
    // An icon that cannot give a 22-pixel pixmap, as when the resource is missing, falls back to
    // the painted moon.
    if (icon.isNull() || icon.pixmap(22, 22).isNull()) {
        return drawnMoon();
    }
    return icon;
}

void QtStatusItem::setButtonImage(const platform::Image& image) {
    // The one symbol the application names stands for its own icon.
    if (image.symbolName == "moon.zzz.fill") {
        tray_.setIcon(vesperlockIcon());
    }
    tray_.show();
}

void QtStatusItem::setMenu(std::unique_ptr<platform::Menu> menu) {
    menu_ = std::move(menu);
    auto* qtMenu = dynamic_cast<QtMenu*>(menu_.get());
    tray_.setContextMenu(qtMenu ? &qtMenu->menu() : nullptr);
    if (!tray_.isVisible()) {
        // A tray entry without an image can be neither seen nor clicked: use the application's.
        tray_.setIcon(QApplication::windowIcon());
        tray_.show();
    }
}

} // namespace vesperlock::platform::qt
