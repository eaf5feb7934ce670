// The floor for the overlay's memory: the same windows as Vesperlock's overlay, from bare Qt, with
// no screen grab and no blur. On every screen a frameless, always-on-top, full-screen window in a
// dark fill under a dimming layer; on the primary screen a clock, a message and a code field. The
// tray icon of bench/TrayBaseline.cpp stays up beside them, as Vesperlock's does. Built and run by
// overlay-memory.sh.
#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include <memory>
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

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::transparent);
    QPainter(&pixmap).fillRect(4, 4, 14, 14, Qt::yellow);
    QSystemTrayIcon tray{QIcon(pixmap)};
    QMenu menu;
    menu.addAction(QStringLiteral("Quit"), &app, &QApplication::quit);
    tray.setContextMenu(&menu);
    tray.show();

    std::vector<std::unique_ptr<QWidget>> windows;
    QLabel* clock = nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        auto window = std::make_unique<QWidget>(
            nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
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

    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (clock != nullptr) {
            clock->setText(QTime::currentTime().toString(QStringLiteral("HH:mm")));
        }
    });
    timer.start(1000);
    return app.exec();
}
