#pragma once

#include <QKeySequence>
#include <QString>

namespace vesperlock::platform {

// The key that always quits Vesperlock: Ctrl+Q here, Command+Q on a Mac.
struct QuitKey {
    static QKeySequence sequence() { return QKeySequence(Qt::CTRL | Qt::Key_Q); }
    // As this platform writes it, for the texts that name it.
    static QString text() { return sequence().toString(QKeySequence::NativeText); }
};

} // namespace vesperlock::platform
