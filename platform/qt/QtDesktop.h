#pragma once

#include "platform/Desktop.h"

#include <memory>
#include <vector>

class QApplication;

namespace vesperlock::platform::qt {

class QtApplication;
class QtConsole;
class QtEventLoop;
class QtProcessEnvironment;
class QtStatusBar;
class QtWindowSystem;

// The real desktop: Qt Widgets on X11 (also through XWayland). It owns the QApplication, which
// must exist before any other Qt object and outlive them all.
class QtDesktop : public platform::Desktop {
public:
    // argc and argv must outlive the desktop (Qt keeps referring to them).
    QtDesktop(int& argc, char** argv);
    ~QtDesktop() override;

    platform::Application& application() override;
    platform::EventLoop& eventLoop() override;
    platform::ProcessEnvironment& environment() override;
    platform::Console& console() override;
    platform::StatusBar& statusBar() override;
    platform::WindowSystem& windowSystem() override;
    platform::LoginItemService& loginItemService() override;

    // Before the QApplication exists: a Wayland session runs through XWayland, since a Wayland
    // client can neither stay above other windows nor choose its output. The user's own
    // QT_QPA_PLATFORM wins.
    static void preferX11OnWayland();

private:
    std::unique_ptr<QtProcessEnvironment> environment_;
    std::unique_ptr<QApplication> qapplication_;
    std::unique_ptr<QtConsole> console_;
    std::unique_ptr<QtEventLoop> eventLoop_;
    std::unique_ptr<QtWindowSystem> windowSystem_;
    std::unique_ptr<QtApplication> application_;
    std::unique_ptr<QtStatusBar> statusBar_;
    std::unique_ptr<platform::LoginItemService> loginItems_;
};

} // namespace vesperlock::platform::qt
