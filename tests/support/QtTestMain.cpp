// The main of every test program that needs Qt's application object: the
// tests run headless (also when CMake lists them at build time) unless the
// environment names another platform, and GoogleTest runs inside the
// application so widgets, fonts and event loops are there as in the suite.
#ifdef ZELTO_TEST_MAIN_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
