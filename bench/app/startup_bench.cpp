// SPDX-License-Identifier: Apache-2.0
// Start-up of the program, from launch until its main window is exposed: wall time and peak
// resident memory. Each iteration starts a fresh process in a working folder with auth.txt and
// a banner, on Qt's offscreen platform: the real logo.jpg, a 100-megapixel photograph made here,
// and beside them a bare Qt window of the same size, the floor that Qt itself sets.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/jpeg_picture.h"

namespace {

namespace fs = std::filesystem;

const fs::path probe = PELLORAN_BINARY_DIR "/bench/app/pelloran_startup_probe";
const fs::path bareWindow = PELLORAN_BINARY_DIR "/bench/app/pelloran_bare_window_probe";

fs::path workingFolder(const std::string& name) {
    const auto dir = fs::temp_directory_path() / ("pelloran_startup_bench_" + name);
    fs::create_directories(dir);
    std::ofstream(dir / "auth.txt") << "ck\ncs\nat\nas\n";
    return dir;
}

void timeStarts(benchmark::State& state, const fs::path& program, const fs::path& dir) {
    long peak = 0;
    for (auto _ : state) {
        const auto r = pelloran::test::runChild(program, dir, std::chrono::seconds(30));
        if (!r.finished || r.status != 0 || r.out.rfind("shown ", 0) != 0) {
            state.SkipWithError(("probe failed: " + r.out + r.err).c_str());
            break;
        }
        peak = std::stol(r.out.substr(6));
    }
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
}

void BareQtWindow(benchmark::State& state) {
    timeStarts(state, bareWindow, workingFolder("bare"));
}

void StartUpToWindowShown(benchmark::State& state) {
    const fs::path dir = workingFolder("logo");
    fs::copy_file(PELLORAN_SOURCE_DIR "/logo.jpg", dir / "logo.jpg",
                  fs::copy_options::overwrite_existing);
    timeStarts(state, probe, dir);
}

void StartUpWith100MegapixelBanner(benchmark::State& state) {
    const fs::path dir = workingFolder("100mp");
    if (!fs::exists(dir / "logo.jpg")) {
        pelloran::test::writeJpeg(
            dir / "logo.jpg", 12'000, 8'400,
            [](int y, std::span<std::uint8_t> rgb) { pelloran::test::paintPhoto(12'000, y, rgb); });
    }
    timeStarts(state, probe, dir);
}

#define STARTS(name)                    \
    BENCHMARK(name)                     \
        ->Unit(benchmark::kMillisecond) \
        ->UseRealTime()                 \
        ->Iterations(1)                 \
        ->Repetitions(9)                \
        ->ReportAggregatesOnly(false)

STARTS(BareQtWindow);
STARTS(StartUpToWindowShown);
STARTS(StartUpWith100MegapixelBanner);

}  // namespace

BENCHMARK_MAIN();
