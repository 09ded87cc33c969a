// SPDX-License-Identifier: Apache-2.0
// Start-up of the program, from launch until its main window is exposed (or its banner is
// refused): wall time and peak resident memory. Each iteration starts a fresh process in a
// working folder with auth.txt and a banner, on Qt's offscreen platform: the real logo.jpg,
// 100-megapixel photographs made here (baseline and progressive), a 40-megapixel progressive one
// (whose coefficients fit the decoder's budget), small progressive files whose frame header
// claims 10950 x 10950 pixels (4:2:0, 4:4:4, CMYK), and beside them a bare Qt window of the same
// size, the floor that Qt itself sets. The counter "shown" is 1 where the window came up, 0 where
// the banner was refused.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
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
    bool shown = false;
    for (auto _ : state) {
        const auto r = pelloran::test::runChild(program, dir, std::chrono::seconds(30));
        shown = r.out.rfind("shown ", 0) == 0;
        const bool refused = r.out.rfind("refused ", 0) == 0;
        if (!r.finished || r.status != (shown ? 0 : 1) || (!shown && !refused)) {
            state.SkipWithError(("probe failed: " + r.out + r.err).c_str());
            break;
        }
        peak = std::stol(r.out.substr(r.out.find(' ') + 1));
    }
    state.counters["peak_rss_KiB"] = static_cast<double>(peak);
    state.counters["shown"] = shown ? 1 : 0;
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

// A folder whose banner `make` writes once; kept between runs, as the pictures take a while.
fs::path folderWithBanner(const std::string& name,
                          const std::function<void(const fs::path&)>& make) {
    const fs::path dir = workingFolder(name);
    if (!fs::exists(dir / "logo.jpg")) {
        make(dir / "logo.jpg");
    }
    return dir;
}

void photo(const fs::path& file, int width, int height, pelloran::test::JpegFormat format) {
    pelloran::test::writeJpeg(
        file, width, height,
        [width](int y, std::span<std::uint8_t> rgb) { pelloran::test::paintPhoto(width, y, rgb); },
        format);
}

// 64 x 64 pixels of data, about 3 KB, under a header that claims 10950 x 10950.
void craftedHeader(const fs::path& file, pelloran::test::JpegFormat format) {
    format.progressive = true;
    photo(file, 64, 64, format);
    pelloran::test::claimSize(file, 10'950, 10'950);
}

void StartUpWith100MegapixelBanner(benchmark::State& state) {
    timeStarts(state, probe,
               folderWithBanner("100mp", [](const fs::path& f) { photo(f, 12'000, 8'400, {}); }));
}

void StartUpWith100MegapixelProgressiveBanner(benchmark::State& state) {
    timeStarts(state, probe, folderWithBanner("100mp_progressive", [](const fs::path& f) {
                   photo(f, 12'000, 8'400, {.progressive = true});
               }));
}

void StartUpWith40MegapixelProgressiveBanner(benchmark::State& state) {
    timeStarts(state, probe, folderWithBanner("40mp_progressive", [](const fs::path& f) {
                   photo(f, 7'800, 5'200, {.progressive = true});
               }));
}

void StartUpWithCraftedProgressiveHeader420(benchmark::State& state) {
    timeStarts(state, probe,
               folderWithBanner("crafted_420", [](const fs::path& f) { craftedHeader(f, {}); }));
}

void StartUpWithCraftedProgressiveHeader444(benchmark::State& state) {
    timeStarts(state, probe, folderWithBanner("crafted_444", [](const fs::path& f) {
                   craftedHeader(f, {.fullColourResolution = true});
               }));
}

void StartUpWithCraftedProgressiveHeaderCmyk(benchmark::State& state) {
    timeStarts(state, probe, folderWithBanner("crafted_cmyk", [](const fs::path& f) {
                   craftedHeader(f, {.colours = pelloran::test::JpegColours::AdobeCmyk});
               }));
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
STARTS(StartUpWith100MegapixelProgressiveBanner);
STARTS(StartUpWith40MegapixelProgressiveBanner);
STARTS(StartUpWithCraftedProgressiveHeader420);
STARTS(StartUpWithCraftedProgressiveHeader444);
STARTS(StartUpWithCraftedProgressiveHeaderCmyk);

}  // namespace

BENCHMARK_MAIN();
