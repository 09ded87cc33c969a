// SPDX-License-Identifier: Apache-2.0
// Start-up of the program, from launch until its main window is exposed: wall time and peak
// resident memory. Each iteration starts a fresh process in a working folder with auth.txt and
// the real logo.jpg, on Qt's offscreen platform.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "support/child_process.h"

namespace {

const std::filesystem::path probe = PELLORAN_BINARY_DIR "/bench/app/pelloran_startup_probe";

std::filesystem::path workingFolder() {
    const auto dir = std::filesystem::temp_directory_path() / "pelloran_startup_bench";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "auth.txt") << "ck\ncs\nat\nas\n";
    std::filesystem::copy_file(PELLORAN_SOURCE_DIR "/logo.jpg", dir / "logo.jpg",
                               std::filesystem::copy_options::overwrite_existing);
    return dir;
}

void StartUpToWindowShown(benchmark::State& state) {
    const auto dir = workingFolder();
    long peak = 0;
    for (auto _ : state) {
        const auto r = pelloran::test::runChild(probe, dir, std::chrono::seconds(30));
        if (!r.finished || r.status != 0 || r.out.rfind("shown ", 0) != 0) {
            state.SkipWithError(("probe failed: " + r.out + r.err).c_str());
            break;
        }
        peak = std::stol(r.out.substr(6));
    }
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}
BENCHMARK(StartUpToWindowShown)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(false);

}  // namespace

BENCHMARK_MAIN();
