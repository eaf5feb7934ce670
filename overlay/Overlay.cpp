#include "overlay/Overlay.h"

#include "core/LocalTime.h"
#include "core/OutputLine.h"
#include "overlay/ClockFace.h"
#include "overlay/CodeField.h"
#include "overlay/OverlayLog.h"
#include "overlay/OverlayWindow.h"
#include "platform/QuitKey.h"
#include "platform/WindowShield.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace vesperlock {

namespace {

// How long after losing the activation the first window takes it back: late enough that the
// window manager has finished handing the focus to the other window; and how often it asks again.
constexpr int refocusDelayMs = 100;
constexpr int retryDelayMs = 500;
// The overlay is rebuilt at most this often, however often the screens change.
constexpr Seconds rebuildGap{1.0};
// A window put back that is still not over its screen this soon after is one the window system
// will not let match: it is tried again after a wait that doubles each time, up to the longest.
constexpr Seconds restoreSettleTime{2.0};
constexpr Seconds firstRestoreWait{1.0};
constexpr Seconds longestRestoreWait{60.0};
// What the content keeps free around itself when it has to shrink to fit its screen.
constexpr int fitMargin = 8;

// The content's sizes in logical pixels, as designed; it shrinks from these to fit small screens.
struct ContentSizes {
    int clock = 96;
    int message = 34;
    int hint = 14;
    int field = 18;
    int fieldWidth = 260;
    int quit = 12;
    // Below the clock, the message, the hint and the field.
    std::array<int, 4> gaps = {18, 34, 18, 28};
};

// The shortest decimal that reads back as the same double, with a digit after the point. Fixed
// notation throughout, so a huge or tiny coordinate never turns into an exponent form.
std::string formatCoordinate(double value) {
    char buffer[400];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find_first_of(".ni") == std::string::npos) {
        text += ".0";
    }
    return text;
}

QFont fontOf(int pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    // Pixel sizes, like every other length of the overlay: it keeps its proportions whatever the
    // screen's DPI setting.
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QColor white(double alpha) {
    QColor color(255, 255, 255);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

void setTextColor(QWidget& widget, QPalette::ColorRole role, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(role, color);
    widget.setPalette(palette);
}

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color,
                  QLabel* label = nullptr) {
    if (label == nullptr) {
        label = new QLabel;
    }
    label->setText(text);
    label->setFont(font);
    setTextColor(*label, QPalette::WindowText, color);
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// The message on one line that fits the screen, cut short with an ellipsis where it would not:
// a very long message must not push the code field off the screen.
QString fittedMessage(const std::string& message, const QFont& font, int screenWidth) {
    // No screen shows more than this many characters on a line; measuring more costs time.
    constexpr qsizetype longestShown = 1000;
    const QString head = QString::fromStdString(message.substr(0, 4 * longestShown));
    QString text = head.left(longestShown);
    for (QChar& c : text) {
        // Every line break (newlines, U+2028, U+2029, U+0085, vertical tab, form feed) and every
        // other control character: one line, as tall as the font.
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph) {
            c = ' ';
        }
    }
    if (message.size() > 4 * std::size_t(longestShown) || head.size() > longestShown) {
        text += QChar(0x2026);
    }
    const int margin = 48;
    return QFontMetrics(font).elidedText(text, Qt::ElideRight,
                                         std::max(1, screenWidth - 2 * margin));
}

QString hintFor(const SleepConfig& config) {
    if (config.passcodeSHA256.empty()) {
        return QString::fromUtf8(Overlay::noCodeHint);
    }
    return QStringLiteral("Enter your code for %1 more minutes").arg(config.graceMinutes);
}

std::vector<QScreen*> screensPrimaryFirst() {
    std::vector<QScreen*> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        screens.push_back(primary);
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            screens.push_back(screen);
        }
    }
    return screens;
}

} // namespace

Overlay::Overlay(const platform::Clock& clock, QObject* parent)
    : QObject(parent), clock_(clock), holdTimer_(new QTimer(this)) {
    holdTimer_->setSingleShot(true);
    connect(holdTimer_, &QTimer::timeout, this, &Overlay::hold);
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &Overlay::focusWindowChanged);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            &Overlay::applicationStateChanged);
    // Monitors attached, removed or resized while the overlay is up: cover the new set.
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &Overlay::screensChanged);
    };
    for (QScreen* screen : QGuiApplication::screens()) {
        watch(screen);
    }
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        screensChanged();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &Overlay::screensChanged);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &Overlay::screensChanged);
}

Overlay::~Overlay() {
    for (OverlayWindow* window : windows_) {
        delete window;
    }
}

std::string Overlay::screenLine(std::size_t index, double x, double y, double width,
                                double height) {
    return "OVERLAY screen=" + std::to_string(index) + " frame=(" + formatCoordinate(x) + ", " +
           formatCoordinate(y) + ", " + formatCoordinate(width) + ", " + formatCoordinate(height) +
           ")";
}

void Overlay::show() {
    if (!windows_.empty()) {
        return;
    }
    closeModalDialogs();
    builtAt_ = clock_.elapsed();
    const std::vector<QScreen*> screens = screensPrimaryFirst();
    qCInfo(lcOverlay) << "showing on" << screens.size() << "screens";
    for (std::size_t i = 0; i < screens.size(); ++i) {
        windows_.push_back(makeWindow(screens[i], i == 0));
        const QRect frame = screens[i]->geometry();
        writeOutputLine(screenLine(i, frame.x(), frame.y(), frame.width(), frame.height()));
    }
    // Showing counts as putting each window in place: one the window manager moves elsewhere at
    // once is held there, as after a restore.
    restores_.assign(windows_.size(), Restore{builtAt_, Seconds(0), true});
    takeKeyboard();
    refreshClock();
}

OverlayWindow* Overlay::makeWindow(QScreen* screen, bool primary) {
    auto* window = new OverlayWindow(screen);
    if (!primary && screen != nullptr && bypassingScreens_.contains(screen->name())) {
        window->bypassWindowManager();
    }
    connect(window, &OverlayWindow::quitRequested, this, &Overlay::quitRequested);
    connect(window, &OverlayWindow::keyTyped, this, &Overlay::passKeyToField);
    // Once the window system has finished with the window: put it back right after.
    connect(window, &OverlayWindow::displaced, this, [this] { requestHold(0); });
    if (primary) {
        addContent(window->dimming(),
                   screen != nullptr ? screen->geometry().size() : window->size());
    }
    window->showOnScreen(primary);
    return window;
}

void Overlay::addContent(QWidget* area, QSize room) {
    auto* stack = new QWidget;
    column_ = new QVBoxLayout(stack);
    column_->setContentsMargins(0, 0, 0, 0);
    // The gaps differ between the rows, so each one is a spacer of its own.
    column_->setSpacing(0);

    clockLabel_ = new ClockFace;
    // With its text from the start: the fitting below measures it.
    makeLabel(clockText(), QFont(), white(0.95), clockLabel_);
    messageLabel_ = makeLabel(QString(), QFont(), white(0.9));
    hintLabel_ = makeLabel(hintFor(config), QFont(), white(0.5));
    field_ = new CodeField;
    field_->setPlaceholderText(QStringLiteral("Unlock code"));
    // A password field has no label beside it: screen readers announce this name.
    field_->setAccessibleName(QStringLiteral("Unlock code"));
    field_->setAlignment(Qt::AlignCenter);
    connect(field_, &QLineEdit::returnPressed, this, &Overlay::submit);
    quitHintLabel_ = makeLabel(
        QStringLiteral("Stuck? Press %1 to quit Vesperlock").arg(platform::QuitKey::text()),
        QFont(), white(0.3));

    QWidget* const rows[] = {clockLabel_, messageLabel_, hintLabel_, field_, quitHintLabel_};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        column_->addWidget(rows[i], 0, Qt::AlignHCenter);
        if (i < gaps_.size()) {
            gaps_[i] = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
            column_->addItem(gaps_[i]);
        }
    }

    auto* centre = new QVBoxLayout(area);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(stack, 0, Qt::AlignCenter);
    fitContent(room);
}

QSize Overlay::contentSize() const {
    // Summed from the rows themselves: the layout keeps its last measure until it next runs.
    QSize size(0, 0);
    const QWidget* const rows[] = {clockLabel_, messageLabel_, hintLabel_, field_, quitHintLabel_};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        if (!rows[i]->isHidden()) {
            const QSize row = rows[i]->sizeHint();
            size.setWidth(std::max(size.width(), row.width()));
            size.rheight() += row.height();
        }
        if (i < gaps_.size()) {
            size.rheight() += gaps_[i]->sizeHint().height();
        }
    }
    return size;
}

void Overlay::fitContent(QSize screen) {
    const ContentSizes designed;
    const QSize room = (screen - QSize(2 * fitMargin, 2 * fitMargin)).expandedTo(QSize(1, 1));
    const auto excess = [&] {
        const QSize needed = contentSize();
        return std::max(needed.height() - room.height(), needed.width() - room.width());
    };
    // Lays the content out at `scale` of its designed sizes, the clock at `clockSize` of that;
    // whether it then fits the room.
    const auto layOut = [&](double scale, int clockSize) {
        const auto scaled = [scale](int size, int least) {
            return std::max(least, static_cast<int>(std::lround(size * scale)));
        };
        clockLabel_->setFont(fontOf(scaled(clockSize, 6), QFont::Thin));
        const QFont messageFont = fontOf(scaled(designed.message, 6), QFont::Medium);
        messageLabel_->setFont(messageFont);
        messageLabel_->setText(fittedMessage(config.message, messageFont, room.width()));
        hintLabel_->setFont(fontOf(scaled(designed.hint, 6), QFont::Normal));
        field_->setFont(fontOf(scaled(designed.field, 6), QFont::Normal));
        field_->setFixedWidth(std::min(room.width(), scaled(designed.fieldWidth, 60)));
        quitHintLabel_->setFont(fontOf(scaled(designed.quit, 6), QFont::Normal));
        for (std::size_t i = 0; i < gaps_.size(); ++i) {
            gaps_[i]->changeSize(0, scaled(designed.gaps[i], 0), QSizePolicy::Minimum,
                                 QSizePolicy::Fixed);
        }
        column_->invalidate();
        return excess() <= 0;
    };

    double scale = 1.0;
    int clockSize = designed.clock;
    if (layOut(scale, clockSize)) {
        return;
    }
    // Said once the loops below are done, however they end.
    const auto report = qScopeGuard([&] {
        qCInfo(lcOverlay) << "content shrunk to fit a screen of" << screen << ": clock"
                          << clockLabel_->font().pixelSize() << "px, the rest at" << scale
                          << "of their sizes" << (clockLabel_->isHidden() ? ", rows left out" : "");
    });
    // Too tall or too wide for its screen: the clock gives way first, down to the message's size...
    while (clockSize > designed.message) {
        clockSize = std::max(designed.message, clockSize - std::max(2, excess()));
        if (layOut(scale, clockSize)) {
            return;
        }
    }
    // ...then everything in proportion...
    for (int step = 0; step < 24 && scale > 0.05; ++step) {
        const QSize needed = contentSize();
        const double ratio = std::min(double(room.height()) / needed.height(),
                                      double(room.width()) / needed.width());
        scale *= std::clamp(ratio, 0.5, 0.97);
        if (layOut(scale, clockSize)) {
            return;
        }
    }
    // ...and where even the smallest sizes do not fit, rows go, so that the field and the quit
    // line stay on the screen.
    for (QWidget* row : {static_cast<QWidget*>(clockLabel_), static_cast<QWidget*>(messageLabel_),
                         static_cast<QWidget*>(hintLabel_)}) {
        row->hide();
        column_->invalidate();
        if (excess() <= 0) {
            return;
        }
    }
}

void Overlay::hide() {
    qCInfo(lcOverlay) << "hiding";
    if (keyboardHeld_ && !windows_.empty() && windows_.front()->windowHandle() != nullptr) {
        windows_.front()->windowHandle()->setKeyboardGrabEnabled(false);
    }
    keyboardHeld_ = false;
    writeOutputLine("OVERLAY hidden");
    for (OverlayWindow* window : windows_) {
        window->hide();
        // Later: this may run inside the code field's own key handler.
        window->deleteLater();
    }
    windows_.clear();
    clockLabel_ = nullptr;
    messageLabel_ = nullptr;
    hintLabel_ = nullptr;
    field_ = nullptr;
    quitHintLabel_ = nullptr;
    column_ = nullptr;
    gaps_ = {};
    restores_.clear();
    above_ = {};
    holdTimer_->stop();
    takeFocusBack_ = false;
    keyboardWanted_ = false;
    emit hidden();
}

bool Overlay::matchesScreens() const {
    const std::vector<QScreen*> screens = screensPrimaryFirst();
    if (screens.size() != windows_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < screens.size(); ++i) {
        if (windows_[i]->targetScreen() != screens[i]) {
            return false;
        }
    }
    return true;
}

void Overlay::screensChanged() {
    if (windows_.empty()) {
        return;
    }
    qCInfo(lcOverlay) << "the screens changed";
    // Later, once Qt has settled the new set of screens (a removed screen's window moves first).
    // One change often comes as several signals: windows built since the last of them cover it.
    screensChangedAt_ = clock_.elapsed();
    requestHold(0);
}

void Overlay::requestHold(int delayMs) {
    if (!holdTimer_->isActive() || holdTimer_->remainingTime() > delayMs) {
        holdTimer_->start(delayMs);
    }
}

void Overlay::hold() {
    if (windows_.empty()) {
        return;
    }
    if (builtAt_ < screensChangedAt_ || !matchesScreens()) {
        rebuild();
        return;
    }
    bool wantKeyboard = restoreDisplaced() || std::exchange(keyboardWanted_, false);
    if (takeFocusBack_) {
        if (QGuiApplication::applicationState() == Qt::ApplicationActive) {
            takeFocusBack_ = false;
        } else {
            // The window manager may refuse once: ask again until the focus is back. An open
            // menu (the tray's) keeps it meanwhile.
            wantKeyboard = wantKeyboard || QApplication::activePopupWidget() == nullptr;
            requestHold(retryDelayMs);
        }
    }
    // Taking the keyboard asks for the grab too.
    if (wantKeyboard) {
        takeKeyboard();
    } else if (!keyboardHeld_) {
        grabKeyboard();
    }
    keepAbove();
}

void Overlay::keepAbove() {
    const Elapsed now = clock_.elapsed();
    const std::vector<QWidget*> shielding(windows_.begin(), windows_.end());
    if (!platform::WindowShield::othersAbove(shielding)) {
        if (now - above_.at >= restoreSettleTime) {
            above_.wait = Seconds(0);
        }
        return;
    }
    if (now - above_.at < above_.wait) {
        return;
    }
    // Still beneath right after the last request: the window manager keeps it there.
    above_.wait = now - above_.at < restoreSettleTime + above_.wait
                      ? std::min(longestRestoreWait, std::max(firstRestoreWait, 2 * above_.wait))
                      : Seconds(0);
    above_.at = now;
    qCInfo(lcOverlay) << "another window stands above the overlay: asking again to stay on top";
    for (OverlayWindow* window : windows_) {
        platform::WindowShield::keepAbove(*window);
    }
}

void Overlay::passKeyToField(QKeyEvent* event) {
    // A key the field ignores comes back up through its window while it is passed on.
    if (field_ == nullptr || passingKey_) {
        return;
    }
    passingKey_ = true;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                   event->nativeVirtualKey(), event->nativeModifiers(), event->text(),
                   event->isAutoRepeat(), static_cast<quint16>(event->count()));
    QCoreApplication::sendEvent(field_, &copy);
    passingKey_ = false;
    event->accept();
    // And the keyboard goes back where it belongs.
    keyboardWanted_ = true;
    requestHold(0);
}

void Overlay::rebuild() {
    // Screens that keep changing (or a window that keeps failing to match) must not make the
    // overlay rebuild on every signal or tick: one rebuild once the gap is over covers them all.
    const Elapsed now = clock_.elapsed();
    if (now - lastRebuild_ < rebuildGap) {
        qCInfo(lcOverlay) << "rebuilt less than a second ago: again once the second is up";
        requestHold(
            static_cast<int>(std::ceil((rebuildGap - (now - lastRebuild_)).count() * 1000)));
        return;
    }
    lastRebuild_ = now;
    hide();
    show();
}

bool Overlay::restoreDisplaced() {
    const Elapsed now = clock_.elapsed();
    restores_.resize(windows_.size());
    bool restored = false;
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        OverlayWindow& window = *windows_[i];
        Restore& last = restores_[i];
        if (window.covers()) {
            // Back over its screen for good: the next displacement is put back at once.
            if (now - last.at >= restoreSettleTime) {
                last.wait = Seconds(0);
            }
            continue;
        }
        // Mapped, yet not over its screen right after being put back: the window system holds
        // it elsewhere (a size it will not give, a monitor it will not allow). Trying again at
        // once would only loop; wait, longer each time.
        const bool heldElsewhere = window.isVisible() && !window.isMinimized() &&
                                   window.windowHandle() != nullptr &&
                                   window.windowHandle()->isExposed();
        if (heldElsewhere && now - last.at < restoreSettleTime + last.wait) {
            if (now - last.at < last.wait) {
                continue;
            }
            // Moved away as it was shown, or again right after being put back.
            const bool again = last.byShow || last.wait > Seconds(0);
            last.wait = std::min(longestRestoreWait, std::max(firstRestoreWait, 2 * last.wait));
            qCInfo(lcOverlay) << "window" << i << "is held away from its screen at"
                              << window.geometry() << ": next try in" << last.wait.count() << "s";
            if (again && i > 0 && !window.bypassesWindowManager()) {
                // The window manager puts this window where it likes. The other way, then, for
                // this screen from now on: without it. Not the first window, which takes the
                // keyboard.
                qCInfo(lcOverlay) << "window" << i << "goes on without the window manager";
                window.bypassWindowManager();
                bypassingScreens_.insert(window.targetScreen()->name());
                last.wait = Seconds(0);
            }
        } else {
            last.wait = Seconds(0);
        }
        qCInfo(lcOverlay) << "putting window" << i << "back over its screen:"
                          << (window.isMinimized()  ? "minimised"
                              : !window.isVisible() ? "hidden"
                              : heldElsewhere       ? "moved"
                                                    : "not shown");
        last.at = now;
        last.byShow = false;
        window.restore(i == 0);
        restored = true;
    }
    return restored;
}

void Overlay::closeModalDialogs() {
    // An application-modal dialog (the import's file chooser) would block every window shown
    // while it runs, the code field and Ctrl+Q with them: it goes, as if cancelled.
    for (int i = 0; i < 8; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        qCInfo(lcOverlay) << "closing the dialog" << dialog->windowTitle()
                          << "so that the code field and Ctrl+Q work";
        dialog->reject();
    }
}

void Overlay::refreshClock() {
    if (clockLabel_ != nullptr) {
        const QString text = clockText();
        if (!text.isEmpty()) {
            clockLabel_->setText(text);
        }
    }
    if (field_ != nullptr && field_->window()->focusWidget() != field_) {
        // Only within its window: this never activates the window or takes the focus elsewhere.
        field_->setFocus(Qt::OtherFocusReason);
    }
}

QString Overlay::clockText() const {
    // Worked out afresh each call, so a change of time zone shows at the next tick.
    if (auto local = LocalTime::at(clock_.now())) {
        return QString::fromStdString(local->text());
    }
    return {};
}

void Overlay::takeKeyboard() {
    if (windows_.empty() || !windows_.front()->isVisible()) {
        return;
    }
    OverlayWindow* first = windows_.front();
    first->raise();
    first->activateWindow();
    if (field_ != nullptr) {
        field_->setFocus(Qt::ActiveWindowFocusReason);
    }
    grabKeyboard();
}

void Overlay::grabKeyboard() {
    QWindow* first = windows_.empty() ? nullptr : windows_.front()->windowHandle();
    if (first == nullptr || !first->isVisible()) {
        return;
    }
    // Refused while another client holds the keyboard, before the window is mapped, and by
    // compositors that keep grabs to themselves: the next tick asks again.
    const bool held = first->setKeyboardGrabEnabled(true);
    if (held != keyboardHeld_) {
        qCInfo(lcOverlay) << (held ? "holding the keyboard" : "the keyboard is held elsewhere");
    }
    keyboardHeld_ = held;
}

void Overlay::submit() {
    if (field_ == nullptr) {
        return;
    }
    const std::string entered = field_->text().toStdString();
    field_->clear();
    if (config.passcodeSHA256.empty()) {
        hintLabel_->setText(QString::fromUtf8(noCodeHint));
        return;
    }
    if (config.accepts(entered)) {
        emit unlocked();
        return;
    }
    hintLabel_->setText(QString::fromUtf8(wrongCodeHint));
    QColor red(255, 59, 48);
    red.setAlphaF(0.85f);
    setTextColor(*hintLabel_, QPalette::WindowText, red);
}

void Overlay::focusWindowChanged(QWindow* window) {
    // Another of the application's windows became active while the screens are shielded: the
    // window manager focused the last overlay mapped, the user clicked a secondary one, or the
    // settings window opened beneath the overlay. Typing belongs in the code field; a window
    // under the shield would take keystrokes nobody sees. Menus and dialogs keep their focus.
    if (window != nullptr && window->type() == Qt::Popup) {
        // A menu takes the keyboard grab for itself and lets it go when it closes.
        keyboardHeld_ = false;
    }
    if (windows_.empty() || window == nullptr || window == windows_.front()->windowHandle() ||
        window->type() == Qt::Popup || window->modality() != Qt::NonModal) {
        return;
    }
    keyboardWanted_ = true;
    requestHold(0);
}

void Overlay::applicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive || windows_.empty()) {
        return;
    }
    // Another application took the focus while the screens are shielded: take it back.
    takeFocusBack_ = true;
    requestHold(refocusDelayMs);
}

} // namespace vesperlock
