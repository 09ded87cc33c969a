// SPDX-License-Identifier: Apache-2.0
#include "report/window/export_job.h"

#include <chrono>

#include "gui/gui_queue.h"
#include "textio/console.h"

namespace report {

ExportJob::ExportJob(std::string recordFile, std::string output, ExportFormat format,
                     Handlers handlers)
    : recordFile_(std::move(recordFile))
    , output_(std::move(output))
    , format_(format)
    , alive_(std::make_shared<bool>(true))
    , handlers_(std::make_shared<Handlers>(std::move(handlers)))
    , thread_([this] { run(); }) {}

ExportJob::~ExportJob() {
    *alive_ = false;
    stop_ = true;
    thread_.join();
}

void ExportJob::run() {
    const auto post = [alive = alive_, handlers = handlers_](auto work) {
        gui::postToGui([alive, handlers, work] {
            if (*alive) {
                work(*handlers);
            }
        });
    };
    using Clock = std::chrono::steady_clock;
    Clock::time_point told = Clock::now();
    ConversionWatch watch;
    watch.stop = &stop_;
    watch.progress = [&](std::uint64_t done, std::uint64_t size) {
        const Clock::time_point now = Clock::now();
        if (now - told >= std::chrono::milliseconds(100)) {
            told = now;
            post([done, size](Handlers& h) { h.progress(done, size); });
        }
    };
    std::optional<ConversionCounts> counts;
    QString failure;
    try {
        counts = convertRecordFile(recordFile_, output_, format_, watch);
    } catch (const std::exception& e) {
        if (stop_) {
            return;
        }
        textio::reportFailure(e.what());
        failure = QString::fromStdString(e.what());
    }
    post([counts, failure](Handlers& h) { h.finished(counts, failure); });
}

}  // namespace report
