// The floor for the overlay's memory: the same windows as Vesperlock's overlay, from bare Qt, with
// no screen grab and no blur. On every screen a frameless, always-on-top, full-screen window in a
// dark fill under a dimming layer; on the primary screen a clock, a message and a code field. The
// tray icon of bench/TrayBaseline.cpp stays up beside them, as Vesperlock's does. Built and run by
// overlay-memory.sh. With "--cycles N" it removes and shows the windows N times instead, as
// Vesperlock's overlay comes and goes, prints its resident memory after the first and the last
// cycle and ends: how much plain Qt keeps from showing and deleting such windows.
#include "BaselineTray.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

void fillWith(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

QLabel* label(const QString& text, int pixelSize) {
    auto* label = new QLabel(text);
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

std::string residentMemory() {
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string rss;
    std::string anonymous;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            rss = line.substr(6);
        } else if (line.rfind("RssAnon:", 0) == 0) {
            anonymous = line.substr(8);
        }
    }
    return "RSS" + rss + ", anonymous" + anonymous;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const BaselineTray tray;

    std::vector<std::unique_ptr<QWidget>> windows;
    QLabel* clock = nullptr;
    const auto showAll = [&] {
        for (QScreen* screen : QGuiApplication::screens()) {
            auto window = std::make_unique<QWidget>(nullptr, Qt::Window | Qt::FramelessWindowHint |
                                                                 Qt::WindowStaysOnTopHint);
            fillWith(*window, QColor(24, 24, 28));
            auto* dimming = new QWidget;
            QColor black(0, 0, 0);
            black.setAlphaF(0.55F);
            fillWith(*dimming, black);
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(dimming);
            if (screen == QGuiApplication::primaryScreen()) {
                auto* column = new QVBoxLayout(dimming);
                column->addStretch();
                clock = label(QTime::currentTime().toString(QStringLiteral("HH:mm")), 96);
                column->addWidget(clock, 0, Qt::AlignHCenter);
                column->addWidget(label(QStringLiteral("Time to sleep"), 28), 0, Qt::AlignHCenter);
                auto* field = new QLineEdit;
                field->setEchoMode(QLineEdit::Password);
                field->setFixedWidth(260);
                column->addWidget(field, 0, Qt::AlignHCenter);
                column->addStretch();
            }
            // Without its own geometry and screen, Qt would put every window on the primary screen.
            window->setGeometry(screen->geometry());
            window->winId();
            window->windowHandle()->setScreen(screen);
            window->showFullScreen();
            windows.push_back(std::move(window));
        }
    };
    showAll();

    const int cycles = argc > 2 && QString::fromLocal8Bit(argv[1]) == QStringLiteral("--cycles")
                           ? QString::fromLocal8Bit(argv[2]).toInt()
                           : 0;
    if (cycles > 0) {
        int done = 0;
        QTimer cycle;
        QObject::connect(&cycle, &QTimer::timeout, [&] {
            if (!windows.empty()) {
                clock = nullptr;
                windows.clear();
                return;
            }
            if (++done == 1 || done == cycles) {
                std::cout << "after " << done << " cycles: " << residentMemory() << std::endl;
            }
            if (done == cycles) {
                QApplication::quit();
                return;
            }
            showAll();
        });
        cycle.start(600);
        return app.exec();
    }

    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (clock != nullptr) {
            clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
        }
    });
    timer.start(1000);
    return app.exec();
}
