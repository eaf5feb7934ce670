#pragma once

#include "core/SleepConfig.h"
#include "platform/Clock.h"

#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

#include <array>
#include <string>
#include <vector>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QScreen;
class QSpacerItem;
class QTimer;
class QVBoxLayout;
class QWidget;
class QWindow;

namespace vesperlock {

class OverlayWindow;

// The blocking windows on every screen, with the clock, message and code field on the first.
// Shown exactly while windows() is not empty; it never decides by itself when to block.
class Overlay : public QObject {
    Q_OBJECT
public:
    // Texts of the hint line.
    static constexpr const char* noCodeHint = "Set an unlock code in Vesperlock Settings";
    static constexpr const char* wrongCodeHint = "Wrong code";

    explicit Overlay(const platform::Clock& clock, QObject* parent = nullptr);
    ~Overlay() override;

    // What the overlay shows and checks codes against; the controller replaces it every tick.
    SleepConfig config;

    const std::vector<OverlayWindow*>& windows() const { return windows_; }
    QLabel* clockLabel() const { return clockLabel_; }
    QLabel* messageLabel() const { return messageLabel_; }
    QLabel* hintLabel() const { return hintLabel_; }
    QLineEdit* field() const { return field_; }
    QLabel* quitHintLabel() const { return quitHintLabel_; }

    // Covers every screen, the primary one first, and prints one line per screen.
    void show();
    // Removes every window and prints "OVERLAY hidden", shown or not.
    void hide();
    // Sets the clock to the local time and gives the code field its window's focus back.
    void refreshClock();
    // Keeps the screens held: rebuilds for a changed set of screens (at most once a second), puts
    // back any window someone else closed, minimised, moved or unmapped (waiting longer each time
    // where the window system keeps one elsewhere) and takes the keyboard back when another
    // window or application took it. The tick calls it; the window system's signals ask for it
    // through one timer, so a burst of them makes one run.
    void hold();

    // The "OVERLAY screen=" line for a screen's index and frame.
    static std::string screenLine(std::size_t index, double x, double y, double width,
                                  double height);

signals:
    // The right code was entered; the overlay stays until it is told to hide.
    void unlocked();
    // Ctrl+Q in any overlay window.
    void quitRequested();
    // The windows are gone (deleted once the event loop next runs).
    void hidden();

private:
    OverlayWindow* makeWindow(QScreen* screen, bool primary);
    // Whether the windows still stand for the screens attached, one each, primary first.
    bool matchesScreens() const;
    void screensChanged();
    // Runs hold() within `delayMs`; a request made while an earlier run is pending joins it.
    void requestHold(int delayMs);
    // Hides and shows again for the screens attached now, printing the lines of both; when the
    // last rebuild was too recent, asks for hold() once the gap is over instead.
    void rebuild();
    // Whether a window was put back.
    bool restoreDisplaced();
    void grabKeyboard();
    // Asks again for every window to stay on top while another window stands above one of them,
    // waiting longer each time where the window manager keeps it there.
    void keepAbove();
    // A key that reached an overlay window outside the code field (the window manager focused
    // another overlay window, or mapped one again) goes to the field: no typed key is lost.
    void passKeyToField(QKeyEvent* event);
    // Raises the first window, activates it and puts the keyboard into the code field; where
    // the window system allows (X11), holds the keyboard there, as screen lockers do, so that no
    // other client's grab and no window manager shortcut takes the keys meant for the field.
    void takeKeyboard();
    void closeModalDialogs();
    // The content in `area`, sized to fit a screen of `room`.
    void addContent(QWidget* area, QSize room);
    // Shrinks the content (the clock first) until it fits `screen`: the field and the quit line
    // must stay on it, and the window must not grow past its screen.
    void fitContent(QSize screen);
    // The local time as the clock shows it; empty when it cannot be told.
    QString clockText() const;
    // The size the content's rows ask for, gaps included.
    QSize contentSize() const;
    void submit();
    void focusWindowChanged(QWindow* window);
    void applicationStateChanged(Qt::ApplicationState state);

    const platform::Clock& clock_;
    std::vector<OverlayWindow*> windows_;
    QLabel* clockLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QLabel* hintLabel_ = nullptr;
    QLineEdit* field_ = nullptr;
    QLabel* quitHintLabel_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    std::array<QSpacerItem*, 4> gaps_ = {};

    // The hold on the screens, on the elapsed-time clock.
    QTimer* holdTimer_ = nullptr;
    // When the overlay was last rebuilt, when the windows up now were made, and when the screens
    // last changed.
    Elapsed lastRebuild_ = elapsedDistantPast;
    Elapsed builtAt_ = elapsedDistantPast;
    Elapsed screensChangedAt_ = elapsedDistantPast;
    // Another application has the focus: take it back until it comes.
    bool takeFocusBack_ = false;
    // One of the application's other windows became active.
    bool keyboardWanted_ = false;
    // The first window holds the keyboard grab; asked for again at every tick while another
    // client holds it.
    bool keyboardHeld_ = false;
    // Per window: when it was last put back, and how long to wait before trying again.
    struct Restore {
        Elapsed at = elapsedDistantPast;
        Seconds wait{0};
        // Placed by showing, not by putting back.
        bool byShow = false;
    };
    std::vector<Restore> restores_;
    // The same for asking the windows to stay on top.
    Restore above_;
    // Screens whose window the window manager kept elsewhere: their windows bypass it.
    QSet<QString> bypassingScreens_;
    bool passingKey_ = false;
};

} // namespace vesperlock
