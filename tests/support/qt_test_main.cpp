#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    // Real widgets, no display: every GUI test runs on Qt's offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
