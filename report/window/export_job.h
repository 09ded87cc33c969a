// SPDX-License-Identifier: Apache-2.0
#pragma once

// The window's export: the conversion of report/record_conversion.h run on a thread of its own,
// with what it tells carried to the GUI thread.

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "report/record_conversion.h"

namespace report {

class ExportJob {
  public:
    // Called on the GUI thread, in order; none after the job is destroyed.
    struct Handlers {
        std::function<void(std::uint64_t done, std::uint64_t size)> progress;
        // The counts when it was written, else the failure's report.
        std::function<void(std::optional<ConversionCounts> counts, QString failure)> finished;
    };

    ExportJob(std::string recordFile, std::string output, ExportFormat format, Handlers handlers);
    // Stops the conversion (its output is not written) and waits for its thread.
    ~ExportJob();
    ExportJob(const ExportJob&) = delete;
    ExportJob& operator=(const ExportJob&) = delete;

  private:
    void run();

    const std::string recordFile_;
    const std::string output_;
    const ExportFormat format_;
    // Shared with the work queued for the GUI thread, which may outlive the job: false once the
    // job is gone (set and read on the GUI thread only).
    std::shared_ptr<bool> alive_;
    std::shared_ptr<Handlers> handlers_;
    std::atomic<bool> stop_{false};
    std::thread thread_;  // last: it starts once everything it uses is there
};

}  // namespace report
