#include "overlay/Overlay.h"

#include "core/LocalTime.h"
#include "core/OutputLine.h"
#include "overlay/CodeField.h"
#include "overlay/OverlayWindow.h"

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <charconv>
#include <cmath>

namespace vesperlock {

namespace {

// How long after losing the activation the first window takes it back: late enough that the
// window manager has finished handing the focus to the other window; and how often it asks again.
constexpr int refocusDelayMs = 100;
constexpr int retryDelayMs = 500;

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

QLabel* makeLabel(const QString& text, const QFont& font, const QColor& color) {
    auto* label = new QLabel(text);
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
        if (c == '\n' || c == '\r' || c == '\t') {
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

Overlay::Overlay(const platform::Clock& clock, QObject* parent) : QObject(parent), clock_(clock) {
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
    const std::vector<QScreen*> screens = screensPrimaryFirst();
    for (std::size_t i = 0; i < screens.size(); ++i) {
        windows_.push_back(makeWindow(screens[i], i == 0));
        const QRect frame = screens[i]->geometry();
        writeOutputLine(screenLine(i, frame.x(), frame.y(), frame.width(), frame.height()));
    }
    takeKeyboard();
    refreshClock();
}

OverlayWindow* Overlay::makeWindow(QScreen* screen, bool primary) {
    auto* window = new OverlayWindow(screen);
    connect(window, &OverlayWindow::quitRequested, this, &Overlay::quitRequested);
    connect(window, &OverlayWindow::displaced, this, [this] {
        // Once the window system has finished with the window: put it back right after.
        if (!restorePending_) {
            restorePending_ = true;
            QTimer::singleShot(0, this, [this] {
                restorePending_ = false;
                restoreDisplaced();
            });
        }
    });
    if (primary) {
        addContent(window->dimming());
    }
    window->showOnScreen(primary);
    return window;
}

void Overlay::addContent(QWidget* area) {
    auto* stack = new QWidget;
    auto* column = new QVBoxLayout(stack);
    column->setContentsMargins(0, 0, 0, 0);
    // The gaps differ between the rows, so each one is a spacer of its own.
    column->setSpacing(0);

    clockLabel_ = makeLabel(QString(), fontOf(96, QFont::Thin), white(0.95));
    const QFont messageFont = fontOf(34, QFont::Medium);
    messageLabel_ = makeLabel(fittedMessage(config.message, messageFont, area->window()->width()),
                              messageFont, white(0.9));
    hintLabel_ = makeLabel(hintFor(config), fontOf(14, QFont::Normal), white(0.5));
    field_ = new CodeField;
    field_->setPlaceholderText(QStringLiteral("Unlock code"));
    field_->setAlignment(Qt::AlignCenter);
    field_->setFont(fontOf(18, QFont::Normal));
    field_->setFixedWidth(260);
    field_->setAttribute(Qt::WA_MacShowFocusRect, false);
    connect(field_, &QLineEdit::returnPressed, this, &Overlay::submit);
    // The key as this platform names it: Ctrl+Q here, ⌘Q on a Mac.
    const QString quitKey = QKeySequence(Qt::CTRL | Qt::Key_Q).toString(QKeySequence::NativeText);
    quitHintLabel_ = makeLabel(QStringLiteral("Stuck? Press %1 to quit Vesperlock").arg(quitKey),
                               fontOf(12, QFont::Normal), white(0.3));

    const std::pair<QWidget*, int> rows[] = {
        {clockLabel_, 18}, {messageLabel_, 34}, {hintLabel_, 18}, {field_, 28}, {quitHintLabel_, 0},
    };
    for (const auto& [widget, gapBelow] : rows) {
        column->addWidget(widget, 0, Qt::AlignHCenter);
        if (gapBelow > 0) {
            column->addSpacing(gapBelow);
        }
    }

    auto* centre = new QVBoxLayout(area);
    centre->setContentsMargins(0, 0, 0, 0);
    centre->addWidget(stack, 0, Qt::AlignCenter);
}

void Overlay::hide() {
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
    // Later, once Qt has settled the new set of screens (a removed screen's window moves first).
    QTimer::singleShot(0, this, [this] {
        if (!windows_.empty()) {
            rebuild();
        }
    });
}

void Overlay::rebuild() {
    hide();
    show();
}

void Overlay::restoreDisplaced() {
    if (windows_.empty()) {
        return;
    }
    if (!matchesScreens()) {
        rebuild();
        return;
    }
    bool restored = false;
    for (std::size_t i = 0; i < windows_.size(); ++i) {
        if (!windows_[i]->covers()) {
            windows_[i]->restore(i == 0);
            restored = true;
        }
    }
    if (restored) {
        takeKeyboard();
    }
}

void Overlay::closeModalDialogs() {
    // An application-modal dialog (the import's file chooser) would block every window shown
    // while it runs, the code field and Ctrl+Q with them: it goes, as if cancelled.
    for (int i = 0; i < 8; ++i) {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        dialog->reject();
    }
}

void Overlay::refreshClock() {
    restoreDisplaced();
    if (clockLabel_ != nullptr) {
        // Worked out afresh each call, so a change of time zone shows at the next tick.
        if (auto local = LocalTime::at(clock_.now())) {
            clockLabel_->setText(QString::fromStdString(local->text()));
        }
    }
    if (field_ != nullptr && field_->window()->focusWidget() != field_) {
        // Only within its window: this never activates the window or takes the focus elsewhere.
        field_->setFocus(Qt::OtherFocusReason);
    }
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
    if (windows_.empty() || window == nullptr || window == windows_.front()->windowHandle() ||
        window->type() == Qt::Popup || window->modality() != Qt::NonModal) {
        return;
    }
    QTimer::singleShot(0, this, &Overlay::takeKeyboard);
}

void Overlay::applicationStateChanged(Qt::ApplicationState state) {
    if (state == Qt::ApplicationActive || windows_.empty()) {
        return;
    }
    // Another application took the focus while the screens are shielded: take it back.
    QTimer::singleShot(refocusDelayMs, this, [this] {
        if (windows_.empty() || QGuiApplication::applicationState() == Qt::ApplicationActive) {
            return;
        }
        if (!QApplication::activePopupWidget()) {
            takeKeyboard();
        }
        // The window manager may refuse once; ask again until the focus is back.
        QTimer::singleShot(retryDelayMs, this, [this] {
            applicationStateChanged(QGuiApplication::applicationState());
        });
    });
}

} // namespace vesperlock
