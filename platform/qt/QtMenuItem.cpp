#include "platform/qt/QtMenuItem.h"

#include <QKeySequence>

namespace vesperlock::platform::qt {

QtMenuItem::QtMenuItem(std::string title, std::function<void()> action, std::string keyEquivalent)
    : keyEquivalent_(std::move(keyEquivalent)) {
    // Plain text: an ampersand in a title is not a mnemonic marker.
    action_.setText(QString::fromStdString(title).replace('&', QStringLiteral("&&")));
    if (!keyEquivalent_.empty()) {
        // The primary modifier is Ctrl here (Qt's "Ctrl" is Command on macOS).
        action_.setShortcut(
            QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(keyEquivalent_)));
        action_.setShortcutVisibleInContextMenu(true);
    }
    QObject::connect(&action_, &QAction::triggered, &action_, [run = std::move(action)] {
        if (run) {
            run();
        }
    });
}

std::string QtMenuItem::title() const {
    return action_.text().replace(QStringLiteral("&&"), QStringLiteral("&")).toStdString();
}

void QtMenuItem::setTitle(std::string title) {
    action_.setText(QString::fromStdString(title).replace('&', QStringLiteral("&&")));
}

} // namespace vesperlock::platform::qt
