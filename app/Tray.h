#pragma once

#include "core/BedtimeWindow.h"

#include <QIcon>
#include <QObject>

#include <memory>
#include <optional>
#include <string>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace vesperlock {

// Vesperlock in the tray: the icon, its menu and its tooltip. The menu's items only ask; the
// controller decides what happens.
class Tray : public QObject {
    Q_OBJECT
public:
    explicit Tray(QObject* parent = nullptr);
    ~Tray() override;

    // Puts the icon into the desktop's tray, or waits for one to appear.
    void show();
    // Retitles the pause item and sets the tooltip; only what changed reaches the panel. While
    // the overlay is up, pause, preview and settings are disabled: a tray that a shell shows
    // above the overlay (an overview, a panel) must give no way around the code.
    void update(bool enabled, bool overlayUp, const std::optional<BedtimeWindow>& tonight,
                const QString& tooltip);

    QSystemTrayIcon* icon() const { return icon_; }
    QMenu* menu() const { return menu_.get(); }
    // The menu's items, by object name: "toggle", "preview", "settings" and "quit".
    QAction* action(const QString& name) const;

    // The pause item's title for a state and the window in force (none on a free night).
    static std::string menuTitle(bool enabled, bool overlayUp,
                                 const std::optional<BedtimeWindow>& tonight);
    // The preview item's title.
    static std::string previewTitle(bool overlayUp);
    // The settings item's title.
    static std::string settingsTitle(bool overlayUp);
    // Vesperlock's icon: the pixels rendered from its SVG at build time, or a drawn moon should
    // they be missing.
    static QIcon vesperlockIcon();

signals:
    void toggleRequested();
    void previewRequested();
    void settingsRequested();
    void quitRequested();

private:
    std::unique_ptr<QMenu> menu_;
    // Goes before the menu it shows.
    QSystemTrayIcon* icon_ = nullptr;
};

} // namespace vesperlock
