// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the stream job's end-to-end tests stand on: the loopback fake of the service with the
// page's streams pointed at it, a destination folder of the test's own, the main window with the
// stream page raised, and a recorder of the console.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/seams.h"
#include "app/state.h"
#include "gui/gui_queue.h"
#include "program/main_window.h"
#include "stream/page2.h"
#include "stream/stop.h"
#include "stream/stream_run.h"
#include "stream/usage_watch.h"
#include "tests/stream/files.h"
#include "tests/stream/gui_wait.h"
#include "tests/stream/stream_state.h"
#include "tests/support/console_recorder.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_tweets.h"
#include "tests/support/save_dialog_stub.h"
#include "twitter/stream.h"

namespace pelloran::test {

inline fake::Tweet tweet(const char* id, const char* user, const char* text) {
    fake::Tweet t;
    t.id = id;
    t.user.screenName = user;
    t.text = text;
    return t;
}

// The record that the v1.1 stream's message for `t` gives (the service's escapes kept).
inline std::string recordOf(const fake::Tweet& t, const char* sentiment) {
    const std::string literal = fake::jsonString(t.text);
    return record(literal.substr(1, literal.size() - 2), t.user.screenName, t.id, sentiment);
}

class StreamPageEnv : public testing::Test {
  protected:
    explicit StreamPageEnv(fake::FakeService::Options options = {}) : fake_(std::move(options)) {}

    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        resetCounters();
        filename.clear();
        auth = std::make_shared<const twitter::Auth>(fake::fakeAuth());
        Seams toFake = seams();
        toFake.stream = {};
        toFake.stream.baseUrl = fake_.baseUrl();
        pointAtFake(toFake.stream);
        seams_.emplace(std::move(toFake));
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
        QTest::mouseClick(window_.tweetStreamButton(), Qt::LeftButton);
        page_ = window_.mainView()->page2();
    }
    void TearDown() override {
        endStreams();
        for (const auto& s : opened_streams)
            serveUntil([&] { return !s->running(); });
        // No reading of the project's usage outlives the case.
        StreamRun::get().end();
        serveUntil([] { return !UsageWatch::get().busy(); });
        opened_streams.clear();
        twitter_stream.reset();
        gui::drainGuiQueue();
        seams_.reset();
    }

    // More of the page's stream options, for suites that need them.
    virtual void pointAtFake(twitter::StreamOptions&) {}

    std::string path(const char* name) const { return dir_.filePath(name).toStdString(); }

    void chooseDestination(const char* name) {
        const SaveDialogStub dialog(dir_.filePath(name));
        QTest::mouseClick(page_->getDest()->button(), Qt::LeftButton);
    }
    void typeQuery(const char* query) {
        page_->myDestination()->clear();
        QTest::keyClicks(page_->myDestination(), query);
    }
    void press(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // Console lines of the job itself, without the heartbeat workers'.
    std::vector<std::string> jobLines() const {
        std::vector<std::string> lines = console_.out();
        std::erase_if(lines, [](const std::string& line) {
            return line == "started" || line.rfind("Current Thread: ", 0) == 0;
        });
        return lines;
    }

    fake::FakeService fake_;
    std::optional<ScopedSeams> seams_;
    QTemporaryDir dir_;
    MainWindow window_{QStringLiteral(PELLORAN_TEST_DATA "/banner_square.jpg")};
    Page2* page_ = nullptr;
    ConsoleRecorder console_;
};

}  // namespace pelloran::test
