#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv) {
    // Also for test discovery at build time, when there is no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Run from a Wayland desktop, the program would take its screenshots from the real
    // desktop portal.
    qunsetenv("WAYLAND_DISPLAY");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
