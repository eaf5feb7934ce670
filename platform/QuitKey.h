#pragma once

#include <QKeyEvent>
#include <QKeySequence>
#include <QString>

namespace vesperlock::platform {

// The key that always quits Vesperlock: Ctrl+Q here, Command+Q on a Mac.
struct QuitKey {
    static QKeySequence sequence() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }
    // As this platform writes it, for the texts that name it.
    static QString text() { return sequence().toString(QKeySequence::NativeText); }

    // Whether a key press is the quit key: Control (without Shift) and Q, or, where the active
    // layout puts no Latin letter on that key (Cyrillic, Greek, Hebrew, Arabic), the key where
    // a US layout has Q, as terminals and browsers take their shortcuts. A user whose only
    // layout is not Latin must still be able to quit.
    static bool matches(const QKeyEvent& event) {
        const Qt::KeyboardModifiers modifiers = event.modifiers();
        if (!(modifiers & Qt::ControlModifier) || (modifiers & Qt::ShiftModifier)) {
            return false;
        }
        const bool latin = event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z;
        return event.key() == Qt::Key_Q || (!latin && event.nativeScanCode() == usQKeycode);
    }

    // The XKB keycode of the key a US layout labels Q (evdev's KEY_Q plus 8), which X11 and
    // Wayland both report as the native scan code.
    static constexpr quint32 usQKeycode = 24;
};

} // namespace vesperlock::platform
