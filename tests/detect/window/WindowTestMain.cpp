// The window tests with the real controller run on an X server of their own, started before the
// application so that its windows go to that display; no window manager runs there, so the
// window moves itself when dragged.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLoggingCategory>

#include <cstdio>

#include "XvfbServer.h"
#include "ui/UiEnvironment.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (testing::GTEST_FLAG(list_tests)) {
        return RUN_ALL_TESTS();
    }
    pellora::detect::test::XvfbServer display;
    if (!display.isRunning()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        QLoggingCategory::setFilterRules("pellora.detect.debug=false\npellora.detect.info=false");
    }
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    pellora::detect::UiEnvironment::install();
    return RUN_ALL_TESTS();
}
