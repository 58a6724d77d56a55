#include "ui/UiEnvironment.h"

#include <gtest/gtest.h>

#include <QApplication>

// One application object for all tests of the executable; without a display the offscreen platform
// stands in, also when the test runner lists the tests.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // Tests close their windows; the application lives on.
    QApplication::setQuitOnLastWindowClosed(false);
    pellora::detect::UiEnvironment::install();
    return RUN_ALL_TESTS();
}
