#include "twitter/rest_client.h"

#include <nlohmann/json.hpp>

#include <deque>
#include <stdexcept>

#include "twitter/api_error.h"
#include "twitter/decimal_id.h"
#include "twitter/http_session.h"
#include "twitter/json_scan.h"
#include "twitter/oauth.h"
#include "twitter/service_error.h"

namespace twitter {
namespace {

constexpr std::string_view kShow = "users/show";
constexpr std::string_view kTimeline = "statuses/user_timeline";

// The body of a 200 answer; anything else throws.
std::string fetchOk(HttpSession& session, const Signer& signer, const std::string& url,
                    std::string_view endpoint) {
    HttpRequest request;
    request.url = url;
    request.authorization = signer.header("GET", url);
    HttpAnswer answer = session.send(request, endpoint);
    if (answer.status != 200)
        throw httpError(endpoint, answer.status, answer.body);
    return std::move(answer.body);
}

}  // namespace

struct RestClient::Impl {
    RestOptions options;
    Signer signer;
    HttpSession session;

    Impl(const Auth& auth, RestOptions o)
        : options(std::move(o)), signer(auth), session(options, options.requestTimeout) {}
};

struct TimelineCursor::State {
    HttpSession* session = nullptr;  // the client's, not owned: the cursor must not outlive it
    const Signer* signer = nullptr;  // the client's too
    std::string baseUrl;
    std::string screenName;
    std::string maxId;  // empty before the first page
    std::deque<std::string> pending;
    bool exhausted = false;

    // Fetches the next page into `pending`; an empty page ends the walk.
    void fetchPage() {
        std::string url =
            baseUrl + "/1.1/statuses/user_timeline.json?screen_name=" + percentEncode(screenName) +
            "&count=200";
        if (!maxId.empty())
            url += "&max_id=" + maxId;
        const std::string body = fetchOk(*session, *signer, url, kTimeline);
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
        std::string lowest;
        for (const std::string_view element : elements) {
            const auto id = topLevelStringMember(element, "id_str");
            if (id && isDecimalId(*id) && (lowest.empty() || decimalIdLess(*id, lowest)))
                lowest = std::string(*id);
            pending.emplace_back(element);
        }
        // Without an id there is no next max_id, and asking again would loop for ever.
        if (lowest.empty() || lowest == "0")
            throw parseError(kTimeline, "a page without a usable id_str");
        maxId = decrementDecimalId(lowest);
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
    const std::string body = fetchOk(
        impl_->session, impl_->signer,
        impl_->options.baseUrl + "/1.1/users/show.json?screen_name=" + percentEncode(screenName),
        kShow);
    // A lone surrogate in some other member (the latest status's cut text) must not cost us the
    // two members we need, so such escapes become U+FFFD before the strict parse.
    const auto json = nlohmann::json::parse(replaceLoneSurrogates(body), nullptr, false);
    if (!json.is_object())
        throw parseError(kShow, "not a JSON object");
    const auto name = json.find("screen_name");
    const auto followers = json.find("followers_count");
    if (name == json.end() || !name->is_string() || followers == json.end() ||
        !followers->is_number_integer()) {
        throw parseError(kShow, "no screen_name or followers_count");
    }
    return User{name->get<std::string>(), followers->get<std::int64_t>()};
}

TimelineCursor RestClient::userTimeline(std::string_view screenName) {
    auto state = std::make_unique<TimelineCursor::State>();
    state->session = &impl_->session;
    state->signer = &impl_->signer;
    state->baseUrl = impl_->options.baseUrl;
    state->screenName = std::string(screenName);
    return TimelineCursor(std::move(state));
}

std::string statusText(std::string_view rawStatus) {
    // Only the text member is decoded, strictly: a lone surrogate escape in the text throws, while
    // one elsewhere in the status (the author's description, say) leaves the text readable.
    const auto raw = topLevelStringMember(rawStatus, "text");
    if (!raw)
        throw std::invalid_argument("status without a text member");
    std::string quoted;
    quoted.reserve(raw->size() + 2);
    quoted += '"';
    quoted += *raw;
    quoted += '"';
    return nlohmann::json::parse(quoted).get<std::string>();
}

}  // namespace twitter
