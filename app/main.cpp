// The entry point: the Qt application, the controller and the single-instance guard.
#include "app/AppDelegate.h"
#include "app/CommandLine.h"
#include "app/DisplayPath.h"
#include "app/ProcessSetup.h"
#include "app/SingleInstance.h"
#include "app/SystemClock.h"
#include "core/OutputLine.h"
#include "platform/WindowShield.h"
#include "platform/xdg/AutostartLoginItem.h"

#include <QApplication>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace vesperlock;

int main(int argc, char** argv) {
    ProcessSetup::reopenClosedStandardDescriptors();
    // The arguments as given, before Qt takes its own options out of them.
    const std::vector<std::string> arguments(argv, argv + argc);
    // Answered without a display.
    if (const auto text = CommandLine::information(arguments)) {
        std::fputs(text->c_str(), stdout);
        return 0;
    }
    // Output lines to a closed pipe (a terminal that went away) must not end the enforcement.
    std::signal(SIGPIPE, SIG_IGN);
    DisplayPath::apply();
    ProcessSetup::tuneAllocator();
    ProcessSetup::quietQtMessages();

    ProcessSetup::openingDisplay(true);
    QApplication application(argc, argv);
    ProcessSetup::openingDisplay(false);
    // An overlay on a platform nobody sees would report screens covered while nothing is.
    if (!DisplayPath::showsScreens(QGuiApplication::platformName().toStdString())) {
        writeErrorLine("vesperlock: Vesperlock needs a graphical session, and the Qt platform \"" +
                       QGuiApplication::platformName().toStdString() +
                       "\" (QT_QPA_PLATFORM) shows no screen anyone sees");
        return 1;
    }
    QApplication::setApplicationName(QStringLiteral("Vesperlock"));
    QApplication::setDesktopFileName(QStringLiteral("vesperlock"));
    // A tray application: closing the settings window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    // A steady caret: a blinking one in the overlay's field would wake the process five times a
    // second all night.
    QApplication::setCursorFlashTime(0);

    SystemClock clock;
    const auto configHome =
        platform::xdg::AutostartLoginItem::configHome(&ProcessSetup::environment);
    platform::xdg::AutostartLoginItem loginItem(configHome.value_or(std::filesystem::path()),
                                                ProcessSetup::executablePath(arguments));
    AppDelegate delegate(arguments, clock, loginItem);
    QObject::connect(&delegate, &AppDelegate::exitRequested, &application,
                     [](int status) { QApplication::exit(status); });
    // Queued: after the overlay's windows are deleted.
    QObject::connect(
        &delegate.overlay(), &Overlay::hidden, &application,
        [] {
            platform::WindowShield::windowsClosed();
            ProcessSetup::releaseFreedMemory();
        },
        Qt::QueuedConnection);

    // One running instance per user and configuration file: a later start opens the running
    // one's settings window and ends. Self-verification runs beside it.
    std::optional<SingleInstance> instance;
    if (!delegate.verify()) {
        if (const auto socket = SingleInstance::socketPath(
                AppDelegate::configURL(), ProcessSetup::environment("XDG_RUNTIME_DIR"))) {
            // Without the runtime folder: where an instance listens once that folder was wiped.
            instance.emplace(*socket, SingleInstance::socketPath(AppDelegate::configURL(), {}));
            const auto showSettings = [&delegate] { delegate.showSettings(); };
            const SingleInstance::Claim claim = instance->claim(showSettings);
            if (claim == SingleInstance::Claim::HandedOver) {
                return 0;
            }
            if (claim == SingleInstance::Claim::Primary) {
                instance->keepReachable([] {
                    return SingleInstance::socketPath(AppDelegate::configURL(),
                                                      ProcessSetup::environment("XDG_RUNTIME_DIR"));
                });
            }
        }
    }

    // The launch comes from inside the running loop, as the first thing it does.
    QTimer::singleShot(0, &delegate, &AppDelegate::applicationDidFinishLaunching);
    return QApplication::exec();
}
