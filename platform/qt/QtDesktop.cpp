/*
 * Sets up the Qt desktop and owns its parts. The constructor first prepares the process: it
 * ignores SIGPIPE, prefers X11 and filters Qt's messages. Then it creates the QApplication and, on
 * top of it, each platform service. The destructor removes them in reverse order, so the
 * QApplication goes last. The accessors hand out references that stay valid only while the desktop
 * lives, and the argument copy is taken before QApplication can strip its own options from argv.
 */
#include "platform/qt/QtDesktop.h"

#include "platform/qt/QtApplication.h"
#include "platform/qt/QtConsole.h"
#include "platform/qt/QtEventLoop.h"
#include "platform/qt/QtProcessEnvironment.h"
#include "platform/qt/QtStatusBar.h"
#include "platform/qt/QtStatusItem.h"
#include "platform/qt/QtWindowSystem.h"
#include "platform/xdg/AutostartLoginItem.h"

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vesperlock::platform::qt {

namespace {
// Copies every argv entry, argv[0] included, so arguments().front() is the program as it was
// invoked.
std::vector<std::string> copyArguments(int argc, char** argv) {
    std::vector<std::string> result;
    for (int i = 0; i < argc; ++i) {
        result.emplace_back(argv[i]);
    }
    return result;
}

std::filesystem::path executablePath(const std::vector<std::string>& arguments) {
    std::error_code error;
    // The kernel's link to the running binary is tried first. Only if it cannot be read, and there
    // is at least one argument, is argv[0] made absolute against the current directory.
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error && !arguments.empty()) {
        path = std::filesystem::absolute(arguments.front(), error);
    }
    return path;
}
} // namespace

namespace {
// Standard error carries nothing in normal operation: Qt's own debug and warning chatter (a
// missing XDG_RUNTIME_DIR, an unknown font) is dropped; critical and fatal messages still show.
void qtMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Debug, info and warning messages fall through and are dropped. Each kept message gets a
    // trailing newline and is flushed at once, before a fatal message can end the process.
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        const QByteArray text = message.toLocal8Bit() + '\n';
        std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), stderr);
        std::fflush(stderr);
    }
}
} // namespace

void QtDesktop::preferX11OnWayland() {
    // A QT_QPA_PLATFORM that is set, even to an empty string, makes getenv return non-null and is
    // left alone.
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform) {
        return;
    }
    const char* waylandDisplay = std::getenv("WAYLAND_DISPLAY");
    const char* sessionType = std::getenv("XDG_SESSION_TYPE");
    // Either sign of a Wayland session is enough: WAYLAND_DISPLAY set to anything, or
    // XDG_SESSION_TYPE exactly "wayland".
    if (waylandDisplay || (sessionType && std::string(sessionType) == "wayland")) {
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    }
}

QtDesktop::QtDesktop(int& argc, char** argv)
    : environment_(std::make_unique<QtProcessEnvironment>(copyArguments(argc, argv))) {
    // Output lines to a closed pipe (a terminal that went away) must not end the enforcement.
    std::signal(SIGPIPE, SIG_IGN);
    // Order matters here. The platform variable and the message handler must be in place before
    // the QApplication constructor reads the environment and may already log.
    preferX11OnWayland();
    qInstallMessageHandler(qtMessages);
    // QApplication takes argc by reference and may remove its own options from argv, which is why
    // the arguments were copied beforehand.
    qapplication_ = std::make_unique<QApplication>(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vesperlock"));
    QApplication::setDesktopFileName(QStringLiteral("vesperlock"));
    // The tray-only application must keep running with no window open.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(QtStatusItem::vesperlockIcon());
    // A steady caret: a blinking one in the overlay's field would wake the process five times a
    // second all night.
    QApplication::setCursorFlashTime(0);

    // The services come only after the QApplication exists, because they create Qt objects of
    // their own.
    console_ = std::make_unique<QtConsole>();
    eventLoop_ = std::make_unique<QtEventLoop>();
    windowSystem_ = std::make_unique<QtWindowSystem>();
    application_ = std::make_unique<QtApplication>(*windowSystem_);
    statusBar_ = std::make_unique<QtStatusBar>();
    // If no config home can be found, the login item service is given an empty path.
    const auto configHome = xdg::AutostartLoginItem::configHome(&QtProcessEnvironment::lookup);
    loginItems_ = std::make_unique<xdg::AutostartLoginItem>(
        configHome.value_or(std::filesystem::path()), executablePath(environment_->arguments()));
}

QtDesktop::~QtDesktop() {
    // Everything Qt goes before the QApplication.
    loginItems_.reset();
    statusBar_.reset();
    application_.reset();
    windowSystem_.reset();
    eventLoop_.reset();
    console_.reset();
    qapplication_.reset();
}

platform::Application& QtDesktop::application() {
    return *application_;
}

platform::EventLoop& QtDesktop::eventLoop() {
    return *eventLoop_;
}

platform::ProcessEnvironment& QtDesktop::environment() {
    return *environment_;
}

platform::Console& QtDesktop::console() {
    return *console_;
}

platform::StatusBar& QtDesktop::statusBar() {
    return *statusBar_;
}

platform::WindowSystem& QtDesktop::windowSystem() {
    return *windowSystem_;
}

platform::LoginItemService& QtDesktop::loginItemService() {
    return *loginItems_;
}

} // namespace vesperlock::platform::qt
