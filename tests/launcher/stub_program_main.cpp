// SPDX-License-Identifier: Apache-2.0
// Stands in for the program: prints its working directory and how many arguments it got.

#include <filesystem>
#include <iostream>

int main(int argc, char**) {
    std::cout << std::filesystem::current_path().string() << '\n' << argc << '\n';
    return 0;
}
