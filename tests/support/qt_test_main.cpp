// SPDX-License-Identifier: Apache-2.0
#include <gtest/gtest.h>

#include "gui/application.h"

int main(int argc, char** argv) {
    // Real widgets, no display: every GUI test runs on Qt's offscreen platform. The program's
    // own application class, so failures in event handlers are reported as in the program.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    gui::Application app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
