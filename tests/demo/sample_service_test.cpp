// SPDX-License-Identifier: Apache-2.0
// The sample service as the program's own client meets it: today's refusal of v1.1, the v2 stream
// with the service's events in turn, the accounts' timelines and failures, the usage of this
// cycle, the wire format of its stream, and its checks of every request's authorisation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "demo/sample/sample_service.h"
#include "tests/twitter/api_error_from.h"
#include "tests/twitter/stream_test_support.h"
#include "twitter/http/signer.h"
#include "twitter/rest_client.h"
#include "twitter/service_context.h"
#include "twitter/stream.h"

namespace sample {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using twitter::StreamWaiting;

const twitter::Auth demoAuth = SampleService::credentials();

// The program's client options, pointed at the service with a context of the test's own.
template <typename Options>
Options towards(const SampleService& service,
                const std::shared_ptr<twitter::ServiceContext>& context) {
    Options o;
    o.baseUrl = service.baseUrl();
    o.v2BaseUrl = service.baseUrl();
    o.context = context;
    return o;
}

// A stream of the program's own client on the service, with its events and waits recorded.
struct ClientStream {
    ClientStream(const SampleService& service, const std::string& query) {
        auto o = towards<twitter::StreamOptions>(service, context);
        o.events = events;
        o.sleep = [this](std::chrono::milliseconds wait, const std::function<bool()>& cancelled) {
            return sleep(wait, cancelled);
        };
        stream = std::make_unique<twitter::Stream>(demoAuth, listener, o);
        stream->filter({query});
    }
    ~ClientStream() {
        stream->disconnect();
        twitter::eventually([&] { return !stream->running(); });
    }

    std::shared_ptr<twitter::ServiceContext> context = std::make_shared<twitter::ServiceContext>();
    std::shared_ptr<twitter::RecordingListener> listener =
        std::make_shared<twitter::RecordingListener>();
    std::shared_ptr<twitter::RecordingEvents> events = std::make_shared<twitter::RecordingEvents>();
    twitter::RecordingSleep sleep;
    std::unique_ptr<twitter::Stream> stream;
};

// An event in a few words, for comparing sequences.
std::string word(const twitter::StreamEvent& event) {
    if (std::holds_alternative<twitter::StreamSwitchedToV2>(event)) {
        return "switched to v2";
    }
    if (const auto* c = std::get_if<twitter::StreamConnected>(&event)) {
        return c->api == twitter::StreamApi::V2 ? "connected over v2" : "connected over v1.1";
    }
    if (std::holds_alternative<twitter::StreamReconnected>(event)) {
        return "reconnected";
    }
    if (const auto* w = std::get_if<StreamWaiting>(&event)) {
        const std::string wait = " " + std::to_string(w->wait.count()) + " ms";
        switch (w->why) {
            case StreamWaiting::Why::Dropped:
                return "dropped," + wait;
            case StreamWaiting::Why::Refused:
                return "refused " + std::to_string(w->status) + "," + wait;
            case StreamWaiting::Why::TooManyConnections:
                return "too many connections (" + std::to_string(w->status) + ")," + wait;
            default:
                return "waiting for something else";
        }
    }
    return "gave up";
}

std::vector<std::string> words(const std::vector<twitter::StreamEvent>& events) {
    std::vector<std::string> out;
    for (const auto& e : events) {
        out.push_back(word(e));
    }
    return out;
}

// The four events in turn, each after three posts: what the program's client makes of each is
// what the window's status line shows. The waits are those of the service's published back-off.
TEST(SampleStream, MeetsTheServiceEventsInTurnAndTheClientRidesThemOut) {
    Pace pace = Pace::quick(0);
    pace.postsBetweenEvents = 3;
    const SampleService service(pace);
    const ClientStream client(service, "#pelloran");

    const std::vector<std::string> expected = {
        "switched to v2",
        "connected over v2",
        "dropped, 0 ms",  // a drop, and then the service is busy
        "refused 503, 5000 ms",
        "reconnected",
        "dropped, 0 ms",  // an operational disconnect: again at once
        "reconnected",
        "dropped, 0 ms",  // a drop, and the service still counts the old connection
        "too many connections (429), 60000 ms",
        "reconnected",
        "dropped, 0 ms",
        "reconnected",
    };
    ASSERT_TRUE(client.events->waitFor([&](const auto& events) {
        return events.size() >= expected.size();
    })) << ::testing::PrintToString(words(client.events->events()));
    std::vector<std::string> seen = words(client.events->events());
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected);

    // Every post reached the listener in the v1.1 shape, carrying the query.
    ASSERT_TRUE(client.listener->waitForCount(12));
    for (const std::string& message : client.listener->messages()) {
        EXPECT_THAT(message, HasSubstr(R"(,"text":")"));
        EXPECT_THAT(message, HasSubstr("#pelloran"));
    }
}

struct Export {
    const char* typed;
    const char* account;
    std::size_t posts;       // the walk's; 0 when it fails
    std::int64_t followers;  // the lookup's; 0 when it fails
    const char* failure;     // the client's report; "" when it works
};

void PrintTo(const Export& e, std::ostream* os) {
    *os << e.typed;
}

class SampleAccounts : public testing::TestWithParam<Export> {};

// Over v2, after v1.1's refusal: each account gives its timeline up to the cap, or the failure
// in the service's words.
TEST_P(SampleAccounts, GiveTheirTimelinesOrTheServicesRefusal) {
    const Export& e = GetParam();
    const SampleService service(Pace::quick(0));
    twitter::RestClient client(demoAuth, towards<twitter::RestOptions>(
                                             service, std::make_shared<twitter::ServiceContext>()));
    std::vector<std::string> texts;
    std::int64_t followers = 0;
    const auto walk = [&] {
        followers = client.getUser(e.typed).followers_count;
        twitter::TimelineCursor cursor = client.userTimeline(e.typed);
        while (const auto status = cursor.next()) {
            texts.push_back(twitter::statusText(*status));
        }
    };
    if (*e.failure != '\0') {
        EXPECT_EQ(std::string(twitter::test::apiErrorFrom(walk).what()), e.failure);
        EXPECT_TRUE(texts.empty());
        return;
    }
    walk();
    EXPECT_EQ(followers, e.followers);
    EXPECT_EQ(texts.size(), e.posts);
    EXPECT_EQ(texts, service.servedTimeline(e.account));
}

INSTANTIATE_TEST_SUITE_P(
    Names, SampleAccounts,
    testing::Values(
        Export{"thirty_posts", "thirty_posts", 30, 1284, ""},
        Export{"@Thirty_Posts", "thirty_posts", 30, 1284,
               ""},  // the page asks for "@username"; case is ignored
        Export{"full_timeline", "full_timeline", 3200, 58211, ""},
        Export{"protected_one", "", 0, 0,
               "HTTP 200 from users/tweets: Authorization Error: Sorry, you are not authorized to "
               "see the user with id: [1601234567890123403]."},
        Export{"no_such_user", "", 0, 0,
               "no account named no_such_user: Could not find user with username: "
               "[no_such_user]."},
        Export{"no-such-user", "", 0, 0,
               "HTTP 400 from users/by/username: Invalid Request: One or more parameters to your "
               "request was invalid.; The `username` query parameter value [no-such-user] does "
               "not match ^[A-Za-z0-9_]{1,15}$"}),
    [](const testing::TestParamInfo<Export>& p) {
        std::string name = p.param.typed;
        std::erase_if(name, [](char c) { return c == '@' || c == '-'; });
        return name + (p.param.typed[0] == '@' ? "WithAt" : "");
    });

// A raw HTTP client of the test's own, for what the program's client does not show: the
// usage, the stream's bytes, and refusals.
class RawClient {
  public:
    explicit RawClient(const SampleService& service) : http_(service.baseUrl()) {}

    std::string bearerToken() {
        const std::string basic =
            twitter::base64Encode(twitter::percentEncode(demoAuth.consumerKey()) + ":" +
                                  twitter::percentEncode(demoAuth.consumerSecret()));
        const auto answer = http_.Post("/oauth2/token", {{"Authorization", "Basic " + basic}},
                                       "grant_type=client_credentials",
                                       "application/x-www-form-urlencoded;charset=UTF-8");
        EXPECT_TRUE(answer && answer->status == 200);
        const auto json = nlohmann::json::parse(answer ? answer->body : "{}");
        EXPECT_EQ(json.value("token_type", ""), "bearer");
        return json.value("access_token", "");
    }

    httplib::Headers bearer() { return {{"Authorization", "Bearer " + bearerToken()}}; }

    // The usage API's answer.
    nlohmann::json usage() {
        const auto answer = http_.Get("/2/usage/tweets", bearer());
        EXPECT_TRUE(answer && answer->status == 200);
        return nlohmann::json::parse(answer ? answer->body : "{}");
    }

    httplib::Client& http() { return http_; }

  private:
    httplib::Client http_;
};

std::int64_t usageOf(const nlohmann::json& answer) {
    return std::stoll(answer.at("data").at("project_usage").get<std::string>());
}

// The documented shape, with the numbers as strings; the usage grows with each post read, a
// timeline's posts counting once a day.
TEST(SampleUsage, AnswersInTheDocumentedShapeAndGrowsWithThePostsRead) {
    const SampleService service(Pace::quick(5));
    RawClient raw(service);
    const nlohmann::json first = raw.usage();
    const nlohmann::json& data = first.at("data");
    EXPECT_EQ(data.size(), 4u);
    EXPECT_TRUE(data.at("cap_reset_day").is_number_integer());
    EXPECT_EQ(data.at("project_cap"), "2000000");
    EXPECT_TRUE(data.at("project_id").is_string());
    EXPECT_EQ(usageOf(first), SampleService::kUsageAtStart);

    const auto context = std::make_shared<twitter::ServiceContext>();
    twitter::RestClient rest(demoAuth, towards<twitter::RestOptions>(service, context));
    for (int round = 0; round < 2; ++round) {
        twitter::TimelineCursor cursor = rest.userTimeline("thirty_posts");
        while (cursor.next()) {
        }
    }
    EXPECT_EQ(usageOf(raw.usage()), SampleService::kUsageAtStart + 30);

    {
        const ClientStream client(service, "#pelloran");
        ASSERT_TRUE(client.listener->waitForCount(5));
    }
    EXPECT_EQ(usageOf(raw.usage()), SampleService::kUsageAtStart + 30 + 5);
    EXPECT_EQ(service.projectUsage(), SampleService::kUsageAtStart + 35);
}

// The bytes of the v2 stream as recorded answers have them: CR LF after each message and as
// the keep-alive, characters beyond the BMP as upper-case surrogate pairs, the rest of the text
// raw, & < > HTML-escaped, '/' not escaped.
TEST(SampleStream, WritesItsMessagesAsTheServiceDoes) {
    const SampleService service(Pace::quick(150));
    RawClient raw(service);
    const httplib::Headers bearer = raw.bearer();
    const auto added =
        raw.http().Post("/2/tweets/search/stream/rules", bearer,
                        R"({"add":[{"value":"#pelloran","tag":"test"}]})", "application/json");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->status, 201);
    const std::string ruleId = nlohmann::json::parse(added->body).at("data").at(0).at("id");

    std::string body;
    raw.http().Get("/2/tweets/search/stream", bearer, [&](const char* data, std::size_t length) {
        body.append(data, length);
        // Every post, then a keep-alive.
        return service.streamedPosts() < 150 || !body.ends_with("\r\n\r\n");
    });

    std::size_t messages = 0;
    bool astral = false, entity = false, escape = false, link = false, beyondAscii = false;
    for (std::size_t at = 0; at < body.size();) {
        const std::size_t end = body.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a message without its CR LF";
        const std::string line = body.substr(at, end - at);
        at = end + 2;
        if (line.empty()) {
            continue;  // a keep-alive
        }
        ++messages;
        const auto message = nlohmann::json::parse(line);
        EXPECT_EQ(message.at("matching_rules").at(0).at("id"), ruleId);
        EXPECT_EQ(message.at("matching_rules").at(0).at("tag"), "test");
        EXPECT_THAT(message.at("data").at("text").get<std::string>(), HasSubstr("#pelloran"));
        EXPECT_EQ(line.find('\xF0'), std::string::npos) << "a raw character beyond the BMP";
        EXPECT_EQ(line.find("\\ud8"), std::string::npos) << "a lower-case surrogate escape";
        EXPECT_EQ(line.find("\\/"), std::string::npos);
        astral = astral || line.find("\\uD83D") != std::string::npos;
        entity = entity || line.find("&amp;") != std::string::npos ||
                 line.find("&lt;") != std::string::npos;
        escape = escape || line.find("\\\"") != std::string::npos ||
                 line.find("\\n") != std::string::npos;
        link = link || line.find("https://example.") != std::string::npos;
        beyondAscii = beyondAscii || line.find("\xC3") != std::string::npos;
    }
    EXPECT_EQ(messages, 150u);
    EXPECT_TRUE(astral && entity && escape && link && beyondAscii);
}

struct Refusal {
    const char* name;
    const char* method;
    const char* path;
    const char* authorization;  // "" for none; "signed by others" and "demo bearer" are made here
    int status;
};

void PrintTo(const Refusal& r, std::ostream* os) {
    *os << r.name;
}

class SampleRefusals : public testing::TestWithParam<Refusal> {};

// Each kind of authorisation is checked, as the service checks it; and v1.1 is refused even to a
// request it would have taken.
TEST_P(SampleRefusals, AnswerAsTheServiceDoes) {
    const Refusal& r = GetParam();
    const SampleService service(Pace::quick(0));
    RawClient raw(service);
    const std::string url = service.baseUrl() + r.path;
    std::string authorization = r.authorization;
    const auto signer = [&](const twitter::Auth& auth) {
        twitter::SignRequest sign;
        sign.method = r.method;
        sign.url = url;
        sign.nonce = std::string("nonce-") + r.name;
        sign.timestamp = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        return twitter::authorizationHeader(auth, sign);
    };
    if (authorization == std::string("signed by others")) {
        authorization = signer(twitter::Auth("otherKey", "otherSecret").withAccessToken("a", "b"));
    } else if (authorization == std::string("signed")) {
        authorization = signer(demoAuth);
    } else if (authorization == std::string("demo bearer")) {
        authorization = raw.bearer().begin()->second;
    }
    httplib::Headers headers;
    if (!authorization.empty()) {
        headers.emplace("Authorization", authorization);
    }
    const auto answer = std::string(r.method) == "GET"
                            ? raw.http().Get(r.path, headers)
                            : raw.http().Post(r.path, headers, "", "application/json");
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, r.status) << answer->body;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, SampleRefusals,
    testing::Values(
        Refusal{"V11StreamSigned", "POST", "/1.1/statuses/filter.json", "signed", 403},
        Refusal{"V11LookupSigned", "GET", "/1.1/users/show.json", "signed", 403},
        Refusal{"V11StreamUnsigned", "POST", "/1.1/statuses/filter.json", "", 401},
        Refusal{"LookupSignedByOthers", "GET", "/2/users/by/username/thirty_posts",
                "signed by others", 401},
        Refusal{"LookupSigned", "GET", "/2/users/by/username/thirty_posts", "signed", 200},
        Refusal{"LookupWithTheBearer", "GET", "/2/users/by/username/thirty_posts", "demo bearer",
                200},
        Refusal{"RulesWithoutTheBearer", "GET", "/2/tweets/search/stream/rules", "", 401},
        Refusal{"RulesWithAnotherBearer", "GET", "/2/tweets/search/stream/rules", "Bearer AAAA",
                401},
        Refusal{"StreamWithoutRules", "GET", "/2/tweets/search/stream", "demo bearer", 409},
        Refusal{"UsageSigned", "GET", "/2/usage/tweets", "signed", 401},
        Refusal{"TokenWithOtherCredentials", "POST", "/oauth2/token", "Basic b3RoZXI6c2VjcmV0",
                403}),
    [](const testing::TestParamInfo<Refusal>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace sample
