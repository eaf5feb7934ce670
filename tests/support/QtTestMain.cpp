// Runs a test program inside a QApplication on the offscreen platform with two screens:
// 1280x800 at (0, 0) as the primary and 800x600 to its right, unless VESPERLOCK_TEST_SCREENS
// gives others.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Qt's warnings about the offscreen platform are no test output; failures still show.
void criticalOnly(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    }
}
} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir folder;
    const std::string screens = QDir(folder.path()).filePath("screens.json").toStdString();
    // VESPERLOCK_TEST_SCREENS replaces the list, for runs at other layouts and pixel ratios.
    const char* layout = std::getenv("VESPERLOCK_TEST_SCREENS");
    if (FILE* file = std::fopen(screens.c_str(), "w")) {
        std::fputs("{\"screens\": ", file);
        std::fputs(layout != nullptr ? layout : R"([
            {"name": "A", "x": 0, "y": 0, "width": 1280, "height": 800,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1},
            {"name": "B", "x": 1280, "y": 0, "width": 800, "height": 600,
             "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}])",
                   file);
        std::fputs("}", file);
        std::fclose(file);
    }
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).c_str(), 1);
    qInstallMessageHandler(criticalOnly);
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setCursorFlashTime(0);
    return RUN_ALL_TESTS();
}
