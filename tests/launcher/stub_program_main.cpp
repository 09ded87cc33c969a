// SPDX-License-Identifier: Apache-2.0
// Stands in for the program: prints its working directory, how many arguments it got and each
// of them, one a line. Then it writes PELLORAN_STUB_ERR_LINES lines ("stub line 1", ...) on
// standard error and ends as PELLORAN_STUB_END says: an exit status, or KILL or SEGV for the
// signal that it dies of (0 when unset).

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    std::cout << std::filesystem::current_path().string() << '\n' << argc << '\n';
    for (int i = 1; i < argc; ++i) {
        std::cout << argv[i] << '\n';
    }
    std::cout << std::flush;
    const char* lines = std::getenv("PELLORAN_STUB_ERR_LINES");
    for (int i = 1; lines != nullptr && i <= std::atoi(lines); ++i) {
        std::cerr << "stub line " << i << '\n';
    }
    std::cerr << std::flush;
    const std::string end =
        std::getenv("PELLORAN_STUB_END") ? std::getenv("PELLORAN_STUB_END") : "0";
    if (end == "KILL" || end == "SEGV") {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const int signal = end == "KILL" ? SIGKILL : SIGSEGV;
        std::signal(signal, SIG_DFL);  // a sanitizer's handler would turn it into an exit
        std::raise(signal);
    }
    return std::atoi(end.c_str());
}
