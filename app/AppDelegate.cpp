#include "app/AppDelegate.h"

#include "app/AppLog.h"
#include "app/ProcessSetup.h"
#include "app/TrayMenu.h"
#include "core/BenchTrace.h"
#include "core/OutputLine.h"
#include "overlay/OverlayLog.h"
#include "overlay/OverlayWindow.h"
#include "platform/xdg/AutostartLoginItem.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QResource>
#include <QSystemTrayIcon>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vesperlock {

using namespace std::chrono_literals;

namespace {

constexpr std::string_view verifyArgument = "--verify";

bool hasPermanentPreview() {
    const char* value = std::getenv("VESPERLOCK_PREVIEW");
    return value != nullptr && std::string_view(value) == "1";
}

// Menu texts are plain text: an ampersand is not a mnemonic marker.
QString menuText(const std::string& text) {
    return QString::fromStdString(text).replace('&', QStringLiteral("&&"));
}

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

AppDelegate::AppDelegate(const std::vector<std::string>& arguments, platform::Clock& clock,
                         platform::LoginItem& loginItem, QObject* parent)
    : QObject(parent), clock_(clock), loginItem_(loginItem),
      verify_(std::ranges::find(arguments, verifyArgument) != arguments.end()),
      preview_(hasPermanentPreview()), overlay_(clock) {
    connect(&overlay_, &Overlay::quitRequested, this, &AppDelegate::quit);
}

AppDelegate::~AppDelegate() {
    // The tray goes first: it must not show a menu that is being destroyed.
    delete item_;
}

std::filesystem::path AppDelegate::configURL() {
    if (const char* path = std::getenv("VESPERLOCK_CONFIG")) {
        return std::filesystem::path(path);
    }
    const auto home = platform::xdg::AutostartLoginItem::configHome(&ProcessSetup::environment);
    if (!home) {
        return {};
    }
    return *home / "Vesperlock" / "config.json";
}

std::string AppDelegate::menuTitle(bool enabled, const SleepConfig& config) {
    if (!enabled) {
        return "Paused (click to enable)";
    }
    return "Enabled \u00B7 " + config.start + "\u2013" + config.end + " (click to pause)";
}

std::int64_t AppDelegate::graceSeconds(std::int64_t graceMinutes) {
    std::int64_t seconds = 0;
    if (__builtin_mul_overflow(graceMinutes, std::int64_t{60}, &seconds)) {
        return graceMinutes > 0 ? std::numeric_limits<std::int64_t>::max()
                                : std::numeric_limits<std::int64_t>::min();
    }
    return seconds;
}

QIcon AppDelegate::vesperlockIcon() {
    QIcon icon;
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
    if (icon.isNull()) {
        return drawnMoon();
    }
    return icon;
}

void AppDelegate::applicationDidFinishLaunching() {
    // One icon for the tray and every window; no window is shown before this.
    const QIcon icon = vesperlockIcon();
    QGuiApplication::setWindowIcon(icon);
    item_ = new QSystemTrayIcon(icon, this);
    buildMenu();
    item_->setContextMenu(menu_.get());
    // A left click opens the menu too, as the right button does.
    connect(item_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    menu_->popup(QCursor::pos());
                }
            });
    item_->show();
    qCInfo(lcTray) << (QSystemTrayIcon::isSystemTrayAvailable()
                           ? "the desktop shows a tray"
                           : "no tray yet: the icon docks once one appears");

    connect(&overlay_, &Overlay::unlocked, this, &AppDelegate::handOverUnlock);
    clock_.every(1s, this, [this] { tick(); });
    tick();

    if (verify_) {
        clock_.after(2s, this, [this] { verifyAfterTwoSeconds(); });
        clock_.after(30s, this, [this] { verifyAfterThirtySeconds(); });
        clock_.after(64s, this, [this] { verifyAfterSixtyFourSeconds(); });
    }
}

void AppDelegate::buildMenu() {
    menu_ = std::make_unique<TrayMenu>();
    menu_->addAction(QStringLiteral("Vesperlock"), this, &AppDelegate::toggle);
    menu_->addAction(QStringLiteral("Preview (10 seconds)"), this, &AppDelegate::showPreview);
    QAction* settings =
        menu_->addAction(QStringLiteral("Settings\u2026"), this, &AppDelegate::showSettings);
    settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QAction* quit = menu_->addAction(QStringLiteral("Quit Vesperlock"), this, &AppDelegate::quit);
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    for (QAction* action : {settings, quit}) {
        action->setShortcutVisibleInContextMenu(true);
    }
}

void AppDelegate::tick() {
    const std::filesystem::path path = configURL();
    SleepConfig loaded = SleepConfig::load(path);
    if (loaded != config_) {
        // A missing or unreadable file, or key, reads as the default.
        qCInfo(lcConfig).noquote()
            << QStringLiteral("read %1: bedtime %2\u2013%3, grace %4 min, %5")
                   .arg(QString::fromStdString(path.string()), QString::fromStdString(loaded.start),
                        QString::fromStdString(loaded.end))
                   .arg(loaded.graceMinutes)
                   .arg(loaded.passcodeSHA256.empty() ? "no code" : "a code set");
        if (!overlay_.windows().empty()) {
            qCInfo(lcOverlay) << "the configuration changed: rebuilding";
            overlay_.hide();
        }
    }
    config_ = std::move(loaded);
    overlay_.config = config_;

    bool block = false;
    if (enabled_) {
        const Moment now = clock_.now();
        const bool previewing = preview_ || now < previewUntil();
        block = grace().isBlocking(config_, now, previewing);
    }

    if (menu_ && !menu_->actions().isEmpty()) {
        menu_->actions().front()->setText(menuText(menuTitle(enabled_, config_)));
    }

    const bool shown = !overlay_.windows().empty();
    if (block != shown) {
        const Moment now = clock_.now();
        qCInfo(lcOverlay).noquote() << (block ? "comes:" : "goes:")
                                    << (!enabled_              ? "enforcement paused"
                                        : preview_             ? "the preview of VESPERLOCK_PREVIEW"
                                        : now < previewUntil() ? "a preview from the menu"
                                        : grace().until > now  ? "a grace period runs"
                                        : config_.contains(now) ? "inside the bedtime window"
                                                                : "outside the bedtime window");
    }
    if (block && shown) {
        overlay_.refreshClock();
    } else if (block) {
        benchTrace("show");
        overlay_.show();
    } else if (shown) {
        overlay_.hide();
    }

    const NoticeState state = noticeState();
    if (item_) {
        // Set only when it changes: a tray may pass every change on to the panel.
        const QString tooltip = QString::fromStdString(NoticeSchedule::tooltip(state, block));
        if (item_->toolTip() != tooltip) {
            item_->setToolTip(tooltip);
        }
    }
    notify(state);
}

NoticeState AppDelegate::noticeState() const {
    return NoticeState{config_, grace(), enabled_, preview_, previewUntil(), clock_.now()};
}

void AppDelegate::notify(const NoticeState& state) {
    const std::optional<Notice> notice = NoticeSchedule::at(state);
    if (!notice) {
        return;
    }
    for (const Notice& posted : notices_) {
        if (posted.sameOccurrence(*notice)) {
            return;
        }
    }
    qCInfo(lcNotices).noquote() << "posting" << QString::fromStdString(notice->summary);
    notifier_.post(*notice);
    notices_.push_back(*notice);
    // Only recent occurrences matter for telling a notice apart from one already posted.
    constexpr std::size_t remembered = 16;
    if (notices_.size() > remembered) {
        notices_.erase(notices_.begin());
    }
}

void AppDelegate::handOverUnlock() {
    // A hand-written graceMinutes can overflow the product; clamping keeps the grace open until
    // the application quits instead of wrapping into a negative or tiny period.
    const std::int64_t seconds = graceSeconds(config_.graceMinutes);
    graceEnd_ = clock_.elapsed() + static_cast<double>(seconds);
    overlay_.hide();
    writeOutputLine("UNLOCK graceSeconds=" + std::to_string(seconds));
}

void AppDelegate::toggle() {
    enabled_ = !enabled_;
    qCInfo(lcTray) << (enabled_ ? "resumed" : "paused") << "from the menu";
    tick();
}

void AppDelegate::showPreview() {
    previewEnd_ = clock_.elapsed() + 10.0;
    tick();
}

Moment AppDelegate::onWallClock(double elapsedEnd) const {
    if (!std::isfinite(elapsedEnd)) {
        return elapsedEnd;
    }
    return clock_.now() + (elapsedEnd - clock_.elapsed());
}

void AppDelegate::quit() {
    emit exitRequested(0);
}

void AppDelegate::showSettings() {
    if (!settings_) {
        settingsView_ = std::make_unique<SettingsView>([] { return configURL(); }, loginItem_,
                                                       &SettingsWindow::chooseFile);
        settings_ = std::make_unique<SettingsWindow>(*settingsView_);
    }
    settings_->show();
    settings_->raise();
    settings_->activateWindow();
    // While the screens are shielded the keyboard stays with the code field.
    overlay_.takeKeyboard();
}

bool AppDelegate::require(bool holds, std::string_view requirement) {
    if (holds) {
        return true;
    }
    verificationFailed_ = true;
    writeErrorLine("VERIFY FAILED: " + std::string(requirement));
    emit exitRequested(verificationFailureStatus);
    return false;
}

void AppDelegate::verifyAfterTwoSeconds() {
    if (verificationFailed_) {
        return;
    }
    if (!require(!overlay_.windows().empty(), "overlay shown at 2 seconds") ||
        !require(!QGuiApplication::screens().isEmpty(), "a screen attached at 2 seconds")) {
        return;
    }
    if (QLineEdit* field = overlay_.field()) {
        // Through the field, as a user types it: the text, then Return.
        field->setText(QString::fromUtf8(verificationCode.data(),
                                         static_cast<qsizetype>(verificationCode.size())));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(field, &press);
    }
    if (!require(overlay_.windows().empty(), "overlay hidden after the code was entered")) {
        return;
    }
    verifiedUnlock_ = true;
}

void AppDelegate::verifyAfterThirtySeconds() {
    if (verificationFailed_) {
        return;
    }
    require(overlay_.windows().empty(), "overlay hidden at 30 seconds (grace period running)");
}

void AppDelegate::verifyAfterSixtyFourSeconds() {
    if (verificationFailed_) {
        return;
    }
    if (!require(verifiedUnlock_, "code accepted at 2 seconds") ||
        !require(!overlay_.windows().empty(), "overlay shown again at 64 seconds")) {
        return;
    }
    const auto screenCount = QGuiApplication::screens().size();
    writeOutputLine("VERIFIED allScreens=" + std::to_string(screenCount) +
                    " passcode=true graceExpiry=true");
    emit exitRequested(0);
}

} // namespace vesperlock
