// SPDX-License-Identifier: Apache-2.0
#pragma once

// What every timeline test stands on: the loopback fake holding one account, the export pointed
// at it with the fake's credentials, a destination in a fresh directory, a main window (for the
// progress bar and as the boxes' parent) and a recorder of the console. The waits between the
// tries of a failed request are recorded, not slept.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/seams.h"
#include "program/main_window.h"
#include "tests/support/console_recorder.h"
#include "tests/support/fake_service.h"
#include "tests/support/message_box_catcher.h"
#include "twitter/rest_client.h"

namespace pelloran::test {

class TimelineEnv : public ::testing::Test {
  public:
    // In setStatuses, stands for a status whose text holds a lone surrogate, which no file can
    // hold.
    static constexpr const char* kUnwritable = "<lone surrogate>";

  protected:
    TimelineEnv();
    ~TimelineEnv() override;

    // The account the fake knows, with its timeline made of these texts (newest first); a text
    // may be kUnwritable.
    void setStatuses(const std::vector<std::string>& texts);
    // The account's timeline exactly as given.
    void setTimeline(fake::FakeTimeline timeline);

    // Runs the export with `name`, dismissing its closing message; returns what that showed.
    std::optional<MessageBoxCatcher::Seen> exportAs(const QString& name);

    // The destination base name and its timeline file.
    std::string base() const;
    std::string timelinePath() const { return base() + ".txt"; }
    std::string fileBytes() const;  // the timeline file's bytes; "<missing>" when it is not there

    // Whether this process still has the timeline file open.
    bool timelineFileOpen() const;

    // The block one export writes for the fake's account.
    static std::string block(const std::vector<std::string>& tweetTexts, int total);

    static constexpr const char* kAccount = "PelloranDev";
    static constexpr std::int64_t kFollowers = 1234;

    QTemporaryDir dir_;
    fake::FakeService service_;
    std::unique_ptr<MainWindow> window_;
    ConsoleRecorder console_;
    std::vector<std::chrono::milliseconds> retryWaits_;  // in the order they were asked for

  private:
    ScopedSeams seams_;  // the export's requests go to service_
    std::shared_ptr<const twitter::Auth> savedAuth_;
    std::optional<std::string> savedFilename_;
};

}  // namespace pelloran::test
