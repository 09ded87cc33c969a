// SPDX-License-Identifier: Apache-2.0
#include "demo/start_demo.h"

int main(int argc, char** argv) {
    return pelloran::startDemo(argc, argv);
}
