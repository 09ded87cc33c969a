// SPDX-License-Identifier: Apache-2.0
#include "twitter/rest_client.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <optional>
#include <stdexcept>
#include <thread>

#include "textio/console.h"
#include "textio/json_text.h"
#include "twitter/answers/answer.h"
#include "twitter/answers/decimal_id.h"
#include "twitter/answers/service_error.h"
#include "twitter/answers/v2_answers.h"
#include "twitter/api_error.h"
#include "twitter/http/http_session.h"
#include "twitter/http/request_retry.h"
#include "twitter/http/signer.h"
#include "twitter/json/json_scan.h"
#include "twitter/service_context.h"

namespace twitter {
namespace {

constexpr std::string_view kShow = "users/show";
constexpr std::string_view kTimeline = "statuses/user_timeline";
// The service serves a user's most recent 3,200 posts and no more, over either API.
constexpr std::size_t kTimelineCap = 3200;

// The service's answer that it no longer serves this v1.1 endpoint to us.
bool refusesV11(const ApiError& e) {
    return e.kind() == ApiError::Kind::Http && (e.httpStatus() == 410 || e.serviceCode() == 453);
}

HttpAnswer signedGet(HttpSession& session, const Signer& signer, const std::string& url,
                     std::string_view endpoint) {
    HttpRequest request;
    request.url = url;
    request.authorization = signer.header("GET", url);
    return session.send(request, endpoint);
}

// The body of a 200 answer; anything else throws.
std::string fetchOk(HttpSession& session, const Signer& signer, const std::string& url,
                    std::string_view endpoint) {
    HttpAnswer answer = signedGet(session, signer, url, endpoint);
    if (answer.status != 200)
        throw httpError(endpoint, answer.status, readAnswer(answer.body));
    return std::move(answer.body);
}

}  // namespace

struct RestClient::Impl {
    RestOptions options;
    ServiceContext& context;
    Signer signer;
    HttpSession session;
    std::string v2Name;  // the name last looked up over v2, and its user's id
    std::string v2Id;
    ReadCounts v2Reads;

    Impl(const Auth& auth, RestOptions o)
        : options(std::move(o))
        , context(contextOf(options.context))
        , signer(auth)
        , session(options, options.requestTimeout) {}

    bool usesV2() const { return context.apis().usesV2(ApiFamily::Rest); }

    void switchToV2(const ApiError& refusal) {
        context.apis().switchToV2(ApiFamily::Rest, refusal.what());
    }

    // The result of `attempt`, one try of a request (signed afresh, so each try has a nonce and
    // timestamp of its own) and the reading of its answer, which throws ApiError when it failed.
    // A failure that http/request_retry.h says to ask again about is asked again after its wait,
    // said on standard error; the last try's failure is thrown. `attempt` changes nothing until
    // it returns, so that every try asks exactly the same.
    template <typename Attempt>
    auto retried(const Attempt& attempt) {
        for (int failedTries = 1;; ++failedTries) {
            try {
                return attempt();
            } catch (const ApiError& failure) {
                const std::optional<std::chrono::milliseconds> wait =
                    retryWait(failure, failedTries);
                if (!wait)
                    throw;
                textio::consoleErrorLine(retryLine(failure, *wait));
                if (options.retrySleep) {
                    options.retrySleep(*wait);
                } else {
                    std::this_thread::sleep_for(*wait);
                }
            }
        }
    }

    // The body of a 200 answer to a signed GET of `url`, asked again as retried() says.
    std::string fetchOkRetried(const std::string& url, std::string_view endpoint) {
        return retried([&] { return fetchOk(session, signer, url, endpoint); });
    }

    User getUserV11(std::string_view screenName) {
        const std::string body = fetchOkRetried(
            options.baseUrl + "/1.1/users/show.json?screen_name=" + percentEncode(screenName),
            kShow);
        // A lone surrogate in some other member (the latest status's cut text) does not cost us
        // the two members we need: the answer reads it as U+FFFD.
        const Answer answer = readAnswer(body);
        if (!answer.object)
            throw parseError(kShow, "not a JSON object");
        const nlohmann::json& json = answer.members;
        const auto name = json.find("screen_name");
        const auto followers = json.find("followers_count");
        if (name == json.end() || !name->is_string() || followers == json.end() ||
            !followers->is_number_integer()) {
            throw parseError(kShow, "no screen_name or followers_count");
        }
        return User{name->get<std::string>(), followers->get<std::int64_t>()};
    }

    // GET /2/users/by/username/<name without a leading @>?user.fields=public_metrics. An answer
    // with problems and no data is a failed lookup whatever its status.
    User getUserV2(std::string_view typed) {
        const std::string_view screenName = v2Username(typed);
        const std::string url = options.v2BaseUrl + "/2/users/by/username/" +
                                percentEncode(screenName) + "?user.fields=public_metrics";
        const V2User user = retried([&] {
            const HttpAnswer http = signedGet(session, signer, url, kUserByName);
            const Answer answer = readAnswer(http.body);
            std::optional<V2User> found = http.status == 200 ? readV2User(answer) : std::nullopt;
            if (!found)
                throw userLookupError(screenName, http.status, answer, http.rateLimitReset);
            return std::move(*found);
        });
        ++v2Reads.users;
        v2Name = std::string(screenName);
        v2Id = user.id;
        return User{user.username, user.followersCount};
    }

    const std::string& v2UserId(std::string_view screenName) {
        if (v2Id.empty() || v2Name != v2Username(screenName))
            (void)getUserV2(screenName);
        return v2Id;
    }
};

struct TimelineCursor::State {
    RestClient::Impl* client = nullptr;  // not owned: the cursor must not outlive the client
    std::string screenName;
    bool v2 = false;
    std::string maxId;      // v1.1: empty before the first page
    std::string lowest;     // the lowest id seen so far
    std::string nextToken;  // v2: empty before the first page
    std::size_t fetched = 0;
    std::deque<std::string> pending;
    bool exhausted = false;

    void fetchPage() {
        if (!v2 && !client->usesV2()) {
            try {
                fetchV11Page();
                return;
            } catch (const ApiError& e) {
                // A refusal after some statuses would start the walk again: not ours to mend.
                if (!refusesV11(e) || fetched > 0)
                    throw;
                client->switchToV2(e);
            }
        }
        v2 = true;
        fetchV2Page();
    }

    // Takes one more status's id; throws when the page does not move below the ids seen so far
    // (a service that ignores the paging would otherwise be asked for the same page for ever).
    void moveBelow(std::string_view pageLowest, std::string_view endpoint) {
        if (!lowest.empty() && !decimalIdLess(pageLowest, lowest)) {
            throw parseError(endpoint,
                             "a page that does not move below the lowest id seen so "
                             "far; the walk would never end");
        }
        lowest = std::string(pageLowest);
    }

    // Counts a page's statuses against the cap; true when the walk has reached it.
    bool capped() {
        if (fetched + pending.size() >= kTimelineCap) {
            pending.resize(kTimelineCap - fetched);
            exhausted = true;
        }
        fetched += pending.size();
        return exhausted;
    }

    // GET /1.1/statuses/user_timeline.json, count=200 and max_id = lowest id_str seen minus one,
    // until an empty page.
    void fetchV11Page() {
        std::string url =
            client->options.baseUrl +
            "/1.1/statuses/user_timeline.json?screen_name=" + percentEncode(screenName) +
            "&count=200";
        if (!maxId.empty())
            url += "&max_id=" + maxId;
        const std::string body = client->fetchOkRetried(url, kTimeline);
        std::vector<std::string_view> elements;
        try {
            elements = splitJsonArray(body);
        } catch (const std::invalid_argument& e) {
            throw parseError(kTimeline, e.what());
        }
        if (elements.empty()) {
            exhausted = true;
            return;
        }
        std::string pageLowest;
        for (const std::string_view element : elements) {
            const auto id = topLevelStringMember(element, "id_str");
            if (id && isDecimalId(*id) && (pageLowest.empty() || decimalIdLess(*id, pageLowest)))
                pageLowest = std::string(*id);
        }
        // Without an id there is no next max_id, and asking again would loop for ever.
        if (pageLowest.empty() || pageLowest == "0")
            throw parseError(kTimeline, "a page without a usable id_str");
        moveBelow(pageLowest, kTimeline);
        for (const std::string_view element : elements)
            pending.emplace_back(element);
        if (!capped())
            maxId = decrementDecimalId(pageLowest);
    }

    // GET /2/users/<id>/tweets?max_results=100 with pagination_token = the last meta.next_token,
    // until a page comes without one. Each post is handed on as {"id":..,"text":..} with the
    // text escaped as v1.1 escapes it, so that statusText reads the same text from it.
    void fetchV2Page() {
        std::string url = client->options.v2BaseUrl + "/2/users/" + client->v2UserId(screenName) +
                          "/tweets?max_results=100";
        const std::string sent = nextToken;
        if (!sent.empty())
            url += "&pagination_token=" + percentEncode(sent);
        V2PostsPage page = client->retried([&] {
            const HttpAnswer http = signedGet(client->session, client->signer, url, kUserTweets);
            const Answer answer = readAnswer(http.body, DataReading::Raw);
            std::optional<V2PostsPage> read =
                http.status == 200 ? readV2PostsPage(answer) : std::nullopt;
            if (!read)
                throw problemError(kUserTweets, http.status, answer, http.rateLimitReset);
            return std::move(*read);
        });
        // Read, and so charged, even past the cap.
        client->v2Reads.posts += page.posts.size();
        if (!page.lowestId.empty())
            moveBelow(page.lowestId, kUserTweets);
        const bool none = page.posts.empty();
        for (std::string& post : page.posts)
            pending.push_back(std::move(post));
        nextToken = std::move(page.nextToken);
        if (capped() || none || nextToken.empty()) {
            exhausted = true;
            return;
        }
        if (nextToken == sent)
            throw parseError(kUserTweets, "the same next_token again; the walk would never end");
    }
};

TimelineCursor::TimelineCursor(std::unique_ptr<State> state) : state_(std::move(state)) {}
TimelineCursor::TimelineCursor(TimelineCursor&&) noexcept = default;
TimelineCursor& TimelineCursor::operator=(TimelineCursor&&) noexcept = default;
TimelineCursor::~TimelineCursor() = default;

std::optional<std::string> TimelineCursor::next() {
    State& s = *state_;
    while (s.pending.empty()) {
        if (s.exhausted)
            return std::nullopt;
        s.fetchPage();
    }
    std::string status = std::move(s.pending.front());
    s.pending.pop_front();
    return status;
}

RestClient::RestClient(const Auth& auth, RestOptions options)
    : impl_(std::make_unique<Impl>(auth, std::move(options))) {}

RestClient::~RestClient() = default;

User RestClient::getUser(std::string_view screenName) {
    if (!impl_->usesV2()) {
        try {
            return impl_->getUserV11(screenName);
        } catch (const ApiError& e) {
            if (!refusesV11(e))
                throw;
            impl_->switchToV2(e);
        }
    }
    return impl_->getUserV2(screenName);
}

TimelineCursor RestClient::userTimeline(std::string_view screenName) {
    auto state = std::make_unique<TimelineCursor::State>();
    state->client = impl_.get();
    state->screenName = std::string(screenName);
    return TimelineCursor(std::move(state));
}

ReadCounts RestClient::v2Reads() const {
    return impl_->v2Reads;
}

std::string statusText(std::string_view rawStatus) {
    // Only the text member is decoded, strictly: a lone surrogate escape in the text throws, while
    // one elsewhere in the status (the author's description, say) leaves the text readable.
    const auto raw = topLevelStringMember(rawStatus, "text");
    if (!raw)
        throw std::invalid_argument("status without a text member");
    std::optional<std::string> text = textio::jsonStringValue(*raw);
    if (!text)
        throw std::invalid_argument("a status text that is not a JSON string");
    return std::move(*text);
}

}  // namespace twitter
