// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the stream tests play on the loopback fake, in the shape of either API, the check of what
// the listener got (a v1.1 message arrives as sent; a v2 post arrives rewritten as the v1.1
// stream would have sent it, whose text, screen name and id read the same bytes), and streams
// against one fake.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/fake_service.h"
#include "tests/support/fake_tweets.h"
#include "tests/twitter/stream_test_support.h"
#include "twitter/service_context.h"
#include "twitter/stream.h"
#include "twitter/v2_stream/shared_stream.h"

namespace twitter {

using fake::FakeService;
using fake::StreamPlan;
using fake::StreamStep;

// The n-th v1.1 message.
inline std::string tweet(int n) {
    fake::Tweet t;
    t.id = std::to_string(1234567890123456000 + n);
    t.text = "tweet " + std::to_string(n) + " caf\xc3\xa9";
    return fake::tweetJson(t);
}

// The n-th v2 post.
inline fake::Tweet post(int n, std::string text = {}) {
    fake::Tweet t;
    t.id = std::to_string(1234567890123456000 + n);
    t.text = text.empty() ? "post " + std::to_string(n) + " caf\xc3\xa9 \xf0\x9f\x98\x80" : text;
    t.user.screenName = "poster" + std::to_string(n % 3);
    return t;
}

inline StreamPlan plan(std::vector<StreamStep> steps, StreamPlan::End end = StreamPlan::End::Hold) {
    StreamPlan p;
    p.steps = std::move(steps);
    p.end = end;
    return p;
}

inline StreamPlan messagesPlan(std::vector<std::string> texts,
                               StreamPlan::End end = StreamPlan::End::Hold) {
    std::vector<StreamStep> steps;
    for (std::string& text : texts)
        steps.push_back(StreamStep::message(std::move(text)));
    return plan(std::move(steps), end);
}

// Keep-alives far more often than a short stall timeout, so that only the planned stall counts.
inline StreamPlan lively(StreamPlan p) {
    p.keepAliveEvery = 20ms;
    return p;
}

inline StreamPlan posts(std::vector<StreamStep> steps,
                        StreamPlan::End end = StreamPlan::End::Hold) {
    return lively(plan(std::move(steps), end));
}

// A fake that refuses the v1.1 stream (by default as today's service does), so that a stream
// moves to v2.
inline FakeService::Options refusing(
    FakeService::Options::V11 how = FakeService::Options::V11::Refuse) {
    FakeService::Options o;
    o.v11 = how;
    return o;
}

// The text member of the v1.1 message for the post, as the v1.1 stream would have escaped it.
inline std::string v11Text(const fake::Tweet& t) {
    const std::string literal = fake::jsonString(t.text);
    return literal.substr(1, literal.size() - 2);
}

// True when the message the listener got reads the post's text, screen name and id.
inline bool sameFields(const std::string& message, const fake::Tweet& t) {
    return message.find(",\"text\":\"" + v11Text(t) + "\",\"source\"") != std::string::npos &&
           message.find(",\"screen_name\":\"" + t.user.screenName + "\",\"location\"") !=
               std::string::npos &&
           message.find(",\"id\":" + t.id + ",\"id_str") != std::string::npos;
}

// Streams against one fake with a context of their own, ended before the fake goes. By default
// the fake refuses v1.1, so that each stream moves to v2.
struct StreamHarness {
    explicit StreamHarness(FakeService::Options o = refusing()) : fake(std::move(o)) {}
    ~StreamHarness() {
        for (auto& s : streams)
            s->disconnect();
        for (auto& s : streams)
            eventually([&] { return !s->running(); });
        eventually([&] { return !context->sharedStream().connected(); });
    }

    StreamOptions options() {
        StreamOptions o;
        o.baseUrl = fake.baseUrl();
        o.v2BaseUrl = fake.baseUrl();
        o.context = context;
        o.sleep = [this](milliseconds wait, const std::function<bool()>& cancelled) {
            return sleeper(wait, cancelled);
        };
        o.events = events;
        return o;
    }

    Stream& start(const std::string& track, std::shared_ptr<RecordingListener> listener,
                  StreamOptions o) {
        streams.push_back(std::make_unique<Stream>(fake::fakeAuth(), std::move(listener), o));
        streams.back()->filter({track});
        return *streams.back();
    }
    Stream& start(const std::string& track, std::shared_ptr<RecordingListener> listener) {
        return start(track, std::move(listener), options());
    }

    std::vector<std::string> ruleValues() const {
        std::vector<std::string> out;
        for (const fake::FakeRule& r : fake.rules())
            out.push_back(r.value);
        return out;
    }

    FakeService fake;
    std::shared_ptr<ServiceContext> context = std::make_shared<ServiceContext>();
    RecordingSleep sleeper;
    std::shared_ptr<RecordingEvents> events = std::make_shared<RecordingEvents>();
    std::vector<std::unique_ptr<Stream>> streams;
};

}  // namespace twitter
