// The tests of the diagnosis program run inside a Qt application: replies, timers and lookups
// reach their receivers through its event loop.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLoggingCategory>

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The program's diagnostic output (but for its warnings) only when asked for
    // (QT_LOGGING_RULES=pellora.detect=true).
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES")) {
        QLoggingCategory::setFilterRules("pellora.detect.debug=false\npellora.detect.info=false");
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
