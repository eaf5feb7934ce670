/*
 * Builds the tray icon and its menu. The constructor adds four actions named toggle, preview,
 * settings and quit, each wired to one of `Tray`'s signals. `update` later finds three of them by
 * those object names to refresh their texts, their enabled state and the icon's tooltip. The
 * titles come from static functions that depend on whether the overlay is up. The icon is
 * assembled from raw RGBA resources, falling back to a painted moon when none loads.
 */
#include "app/Tray.h"

#include "app/AppLog.h"
#include "app/TrayMenu.h"
#include "platform/QuitKey.h"

#include <QAction>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResource>
#include <QSystemTrayIcon>

namespace vesperlock {

namespace {

// Menu texts are plain text: an ampersand is not a mnemonic marker.
QString menuText(const std::string& text) {
    // For example, "A & B" becomes "A && B", which Qt displays as "A & B".
    return QString::fromStdString(text).replace('&', QStringLiteral("&&"));
}

// The fallback icon: a 64-pixel crescent with a polyline drawn near its top right corner.
QIcon drawnMoon() {
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath moon;
    moon.addEllipse(QPointF(26, 38), 23, 23);
    QPainterPath bite;
    bite.addEllipse(QPointF(38, 22), 21, 21);
    // Subtracting the offset circle from the larger one leaves the crescent that is filled.
    painter.fillPath(moon.subtracted(bite), QColor(0xf4, 0xd3, 0x5e));
    painter.setPen(QPen(QColor(0xdf, 0xe6, 0xff), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({{41, 8}, {53, 8}, {41, 22}, {53, 22}}));
    return QIcon(pixmap);
}

} // namespace

Tray::Tray(QObject* parent) : QObject(parent), menu_(std::make_unique<TrayMenu>()) {
    // `auto` lets one helper take every signal pointer. The object name set here is what
    // `action()` looks up later.
    const auto add = [this](const QString& name, const QString& text, auto signal) {
        QAction* action = menu_->addAction(text, this, signal);
        action->setObjectName(name);
        return action;
    };
    // The toggle's text stays empty until the first `update` sets it from `menuTitle`.
    add(QStringLiteral("toggle"), QString(), &Tray::toggleRequested);
    add(QStringLiteral("preview"), QString::fromStdString(previewTitle(false)),
        &Tray::previewRequested);
    QAction* settings = add(QStringLiteral("settings"),
                            QString::fromStdString(settingsTitle(false)), &Tray::settingsRequested);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* quit =
        add(QStringLiteral("quit"), QStringLiteral("Quit Vesperlock"), &Tray::quitRequested);
    quit->setShortcut(platform::QuitKey::sequence());
    // These two items show their shortcut text beside them, even though the menu is used as a
    // context menu.
    for (QAction* action : {settings, quit}) {
        action->setShortcutVisibleInContextMenu(true);
    }

    // The icon is a child of the tray, but the destructor deletes it explicitly.
    icon_ = new QSystemTrayIcon(vesperlockIcon(), this);
    icon_->setContextMenu(menu_.get());
    // A left click opens the menu too, as the right button does.
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    // `Trigger` is the left-click reason; the menu pops up at the pointer.
                    menu_->popup(QCursor::pos());
                }
            });
}

// Members are destroyed after this body, but QObject children only in `~QObject`, which runs later
// still. Left as a child, the icon would outlive `menu_`.
Tray::~Tray() {
    // The icon goes first: it must not show a menu that is being destroyed.
    delete icon_;
}

void Tray::show() {
    icon_->show();
    qCInfo(lcTray) << (QSystemTrayIcon::isSystemTrayAvailable()
                           ? "the desktop shows a tray"
                           : "no tray yet: the icon docks once one appears");
}

// Only direct children of the menu are searched, by the object names given in the constructor.
QAction* Tray::action(const QString& name) const {
    return menu_->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void Tray::update(bool enabled, bool overlayUp, const std::optional<BedtimeWindow>& tonight,
                  const QString& tooltip) {
    // Text and enabled state are written only when they differ from the current ones. Quit never
    // passes through here, so it stays enabled while the overlay is up.
    const auto set = [this, overlayUp](const char* name, const std::string& text) {
        QAction* item = action(QString::fromUtf8(name));
        if (const QString title = menuText(text); item->text() != title) {
            item->setText(title);
        }
        // Equality means the state is wrong. For example, with the overlay up and the item
        // enabled, `true == true` holds, so the item is disabled.
        if (item->isEnabled() == overlayUp) {
            item->setEnabled(!overlayUp);
        }
    };
    set("toggle", menuTitle(enabled, overlayUp, tonight));
    set("preview", previewTitle(overlayUp));
    set("settings", settingsTitle(overlayUp));
    // A tray may pass every change on to the panel.
    if (icon_->toolTip() != tooltip) {
        icon_->setToolTip(tooltip);
    }
}

// For example, enabled with no window tonight and the overlay down gives "Enabled · no bedtime
// tonight (click to pause)".
std::string Tray::menuTitle(bool enabled, bool overlayUp,
                            const std::optional<BedtimeWindow>& tonight) {
    if (!enabled) {
        return "Paused (click to enable)";
    }
    return "Enabled \u00B7 " + (tonight ? tonight->text() : "no bedtime tonight") +
           (overlayUp ? " (enter the code to pause)" : " (click to pause)");
}

std::string Tray::settingsTitle(bool overlayUp) {
    // The settings window would open beneath the overlay: it waits, and says so.
    return overlayUp ? "Settings\u2026 (not while the overlay is up)" : "Settings\u2026";
}

std::string Tray::previewTitle(bool overlayUp) {
    return overlayUp ? "Preview (not while the overlay is up)" : "Preview (10 seconds)";
}

QIcon Tray::vesperlockIcon() {
    QIcon icon;
    // A size is used only when its data has exactly `size*size*4` bytes; 32 needs 4096. A missing
    // or short resource is skipped.
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        const QByteArray pixels =
            QResource(QStringLiteral(":/vesperlock/%1x%1/vesperlock.rgba").arg(size))
                .uncompressedData();
        if (pixels.size() == qsizetype(size) * size * 4) {
            const QImage image(reinterpret_cast<const uchar*>(pixels.constData()), size, size,
                               size * 4, QImage::Format_RGBA8888);
            // A copy: the image must not outlive `pixels`.
            icon.addPixmap(QPixmap::fromImage(image.copy()));
        }
    }
    // No size loaded, so the painted moon stands in.
    if (icon.isNull()) {
        return drawnMoon();
    }
    return icon;
}

} // namespace vesperlock
