#include "twitter/stream.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "twitter/curl_handles.h"
#include "twitter/message_framer.h"
#include "twitter/oauth.h"
#include "twitter/reconnect_policy.h"

namespace twitter {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Reads are as large as libcurl allows a caller to ask for cheaply: at full speed the service
// sends far more than the default 16 KB between two polls.
constexpr long readBufferBytes = 512L * 1024;
constexpr long connectTimeoutMs = 30'000;
// Enough of an error answer's body to say what it was.
constexpr std::size_t errorBodyBytes = 300;

// One line on standard error. Callers pass only what the service said and what we do next,
// never a header or anything else that holds a credential.
void reportLine(const std::string& line) {
    std::fprintf(stderr, "twitter stream: %s\n", line.c_str());
}

std::string describeWait(milliseconds wait) {
    const long long ms = wait.count();
    if (ms < 1000)
        return std::to_string(ms) + " ms";
    if (ms % 60'000 == 0)
        return std::to_string(ms / 60'000) + " min";
    if (ms % 1000 == 0)
        return std::to_string(ms / 1000) + " s";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", static_cast<double>(ms) / 1000.0);
    return text;
}

// The body of an error answer on one line, printable ASCII only.
std::string oneLine(std::string_view text) {
    std::string line;
    for (char c : text) {
        const bool printable = c >= ' ' && c <= '~';
        if (printable)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

template <typename Value>
void setOption(CURL* easy, CURLoption option, Value value) {
    if (curl_easy_setopt(easy, option, value) != CURLE_OK)
        throw std::runtime_error("curl_easy_setopt failed for option " + std::to_string(option));
}

// How one connection ended, and what to tell the policy about it.
struct Outcome {
    enum class Kind { Stopped, Dropped, NetworkError, HttpError };
    Kind kind = Kind::Stopped;
    long status = 0;
    std::string what;  // for the failure line
    bool accepted = false;
    bool receivedData = false;
};

}  // namespace

class StreamWorker;

namespace {

// The worker whose thread this is, so that a disconnect from inside the listener does not wait
// for its own thread.
thread_local const StreamWorker* currentWorker = nullptr;

}  // namespace

// Everything the stream's thread uses. Shared between the Stream and its thread, so that a
// Stream destroyed on its own thread (from inside the listener) can let the thread run out.
class StreamWorker {
  public:
    StreamWorker(const Auth& auth, std::shared_ptr<StreamListener> listener, StreamOptions options)
        : signer_(auth), listener_(std::move(listener)), options_(std::move(options)) {}

    void run(const std::string& track);

    // Wakes the thread wherever it waits: in curl_multi_poll, in the back-off sleep, or between
    // two messages of one read.
    void requestStop() {
        {
            std::lock_guard lock(sleepMutex_);
            stop_.store(true, std::memory_order_release);
        }
        sleepCv_.notify_all();
        curl_multi_wakeup(multi_.get());
    }

    bool stopRequested() const { return stop_.load(std::memory_order_acquire); }
    bool onOwnThread() const { return currentWorker == this; }

    std::atomic<bool> running{false};

  private:
    struct Transfer;
    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static size_t onBody(char* data, size_t size, size_t count, void* user);

    Outcome connectOnce(const std::string& track);
    bool deliver(std::string_view message);
    bool sleepFor(milliseconds wait);

    Signer signer_;
    std::shared_ptr<StreamListener> listener_;
    StreamOptions options_;
    std::atomic<bool> stop_{false};
    std::mutex sleepMutex_;
    std::condition_variable sleepCv_;
    CurlMulti multi_;
};

// What the libcurl callbacks of one connection share with connectOnce.
struct StreamWorker::Transfer {
    Transfer(StreamWorker& w, CURL* e)
        : worker(w), easy(e), framer([&w](std::string_view m) { return w.deliver(m); }) {}

    StreamWorker& worker;
    CURL* easy;
    MessageFramer framer;
    Clock::time_point lastByte = Clock::now();
    long status = 0;  // known from the first body byte on
    std::string statusLine;
    std::string errorBody;
    bool receivedData = false;
};

size_t StreamWorker::onHeader(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    t.lastByte = Clock::now();
    const std::string_view line(data, bytes);
    if (line.starts_with("HTTP/")) {
        // Each answer (a 100 Continue comes first) starts afresh.
        t.statusLine = oneLine(line);
        t.status = 0;
        t.errorBody.clear();
    }
    return bytes;
}

size_t StreamWorker::onBody(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const size_t bytes = size * count;
    t.lastByte = Clock::now();
    if (t.worker.stopRequested())
        return 0;  // fewer bytes than given: libcurl ends the transfer
    if (t.status == 0)
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.status);
    if (t.status != 200) {
        // An error answer's body is plain text about the error, never messages.
        t.errorBody.append(
            data, std::min(bytes, errorBodyBytes - std::min(errorBodyBytes, t.errorBody.size())));
        return bytes;
    }
    t.receivedData = true;
    return t.framer.feed(std::string_view(data, bytes)) ? bytes : 0;
}

bool StreamWorker::deliver(std::string_view message) {
    if (stopRequested())
        return false;
    try {
        const std::optional<bool> goOn = listener_->on_data(message);
        if (goOn == false)
            requestStop();
    } catch (const std::exception& e) {
        reportLine(std::string("the listener failed on a message: ") + e.what());
    } catch (...) {
        reportLine("the listener failed on a message");
    }
    return !stopRequested();
}

Outcome StreamWorker::connectOnce(const std::string& track) {
    const std::string url = options_.baseUrl + "/1.1/statuses/filter.json";
    const std::string body = "track=" + percentEncode(track);
    const std::string agent = userAgent();
    CurlHeaders headers;
    headers.add("Authorization: " + signer_.header("POST", url, {{"track", track}}));
    headers.add("Content-Type: application/x-www-form-urlencoded");
    headers.add("Expect:");  // no 100 Continue round trip before the body

    CurlEasy easy;
    CURL* h = easy.get();
    Transfer t(*this, h);
    char errorText[CURL_ERROR_SIZE] = {};
    setOption(h, CURLOPT_URL, url.c_str());
    setOption(h, CURLOPT_PROTOCOLS_STR, "http,https");
    setOption(h, CURLOPT_POST, 1L);
    setOption(h, CURLOPT_POSTFIELDS, body.c_str());
    setOption(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    setOption(h, CURLOPT_HTTPHEADER, headers.get());
    setOption(h, CURLOPT_USERAGENT, agent.c_str());
    setOption(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    setOption(h, CURLOPT_SSL_VERIFYPEER, 1L);
    setOption(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options_.caFile.empty())
        setOption(h, CURLOPT_CAINFO, options_.caFile.c_str());
    setOption(h, CURLOPT_NOSIGNAL, 1L);
    setOption(h, CURLOPT_CONNECTTIMEOUT_MS, connectTimeoutMs);
    setOption(h, CURLOPT_TCP_KEEPALIVE, 1L);
    setOption(h, CURLOPT_BUFFERSIZE, readBufferBytes);
    setOption(h, CURLOPT_ERRORBUFFER, errorText);
    setOption(h, CURLOPT_HEADERFUNCTION, &StreamWorker::onHeader);
    setOption(h, CURLOPT_HEADERDATA, &t);
    setOption(h, CURLOPT_WRITEFUNCTION, &StreamWorker::onBody);
    setOption(h, CURLOPT_WRITEDATA, &t);

    const CurlMultiTransfer transfer(multi_, easy);
    bool stalled = false;
    int active = 1;
    for (;;) {
        if (stopRequested())
            return {};
        CURLMcode mc = curl_multi_perform(multi_.get(), &active);
        if (mc == CURLM_OK && active == 0)
            break;
        const auto idle = Clock::now() - t.lastByte;
        if (mc == CURLM_OK && idle >= options_.stallTimeout) {
            stalled = true;
            break;
        }
        // Sleep until a socket is ready, the stall deadline, libcurl's own next timer (which
        // curl_multi_poll honours by itself), or a wakeup from requestStop.
        const auto untilStall = std::chrono::ceil<milliseconds>(options_.stallTimeout - idle);
        const int timeoutMs = static_cast<int>(std::clamp<long long>(untilStall.count(), 1, 1000));
        if (mc == CURLM_OK)
            mc = curl_multi_poll(multi_.get(), nullptr, 0, timeoutMs, nullptr);
        if (mc != CURLM_OK) {
            Outcome failed;
            failed.kind = Outcome::Kind::NetworkError;
            failed.what = std::string("libcurl failed: ") + curl_multi_strerror(mc);
            return failed;
        }
    }
    if (stopRequested())
        return {};

    CURLcode result = CURLE_OK;
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &queued)) {
        if (msg->msg == CURLMSG_DONE)
            result = msg->data.result;
    }
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    const std::string stallText = "no data for " + describeWait(options_.stallTimeout);
    const std::string errorDetail = errorText[0] != '\0' ? errorText : curl_easy_strerror(result);

    Outcome outcome;
    outcome.status = status;
    outcome.accepted = status == 200;
    outcome.receivedData = t.receivedData;
    if (status == 200) {
        // Whatever the framer holds is a message cut off by the drop: it is dropped with it.
        outcome.kind = Outcome::Kind::Dropped;
        outcome.what =
            "the connection dropped: " + (stalled              ? stallText
                                          : result == CURLE_OK ? std::string("the service ended it")
                                                               : errorDetail);
    } else if (status != 0) {
        outcome.kind = Outcome::Kind::HttpError;
        // The body says why (a 420's is plain text); the reason phrase only when it is empty.
        outcome.what = "the service answered HTTP " + std::to_string(status);
        if (const std::string text = oneLine(t.errorBody); !text.empty())
            outcome.what += ": " + text;
        else if (const std::size_t sp = t.statusLine.find(' ', t.statusLine.find(' ') + 1);
                 sp != std::string::npos)
            outcome.what += " " + t.statusLine.substr(sp + 1);
    } else {
        outcome.kind = Outcome::Kind::NetworkError;
        outcome.what = "no answer from the service: " + (stalled ? stallText : errorDetail);
    }
    return outcome;
}

bool StreamWorker::sleepFor(milliseconds wait) {
    const std::function<bool()> cancelled = [this] { return stopRequested(); };
    if (options_.sleep)
        return options_.sleep(wait, cancelled);
    std::unique_lock lock(sleepMutex_);
    return !sleepCv_.wait_for(lock, wait, cancelled);
}

void StreamWorker::run(const std::string& track) {
    currentWorker = this;
    ReconnectPolicy policy;
    while (!stopRequested()) {
        Outcome outcome;
        try {
            outcome = connectOnce(track);
        } catch (const std::exception& e) {
            // Not the service's doing (libcurl refused an option, memory ran out): a retry
            // would fail the same way.
            reportLine(std::string("cannot connect: ") + e.what() + "; giving up");
            break;
        }
        if (outcome.kind == Outcome::Kind::Stopped || stopRequested())
            break;
        if (outcome.accepted)
            policy.accepted();
        if (outcome.receivedData)
            policy.receivedData();
        ReconnectPolicy::Wait wait;
        switch (outcome.kind) {
            case Outcome::Kind::Dropped:
                wait = policy.dropped();
                break;
            case Outcome::Kind::HttpError:
                wait = policy.httpError(outcome.status);
                break;
            case Outcome::Kind::NetworkError:
            case Outcome::Kind::Stopped:
                wait = policy.networkError();
                break;
        }
        reportLine(outcome.what);
        if (!wait) {
            reportLine("giving up after HTTP " + std::to_string(outcome.status));
            break;
        }
        if (wait->count() == 0) {
            reportLine("reconnecting at once");
        } else {
            reportLine("reconnecting in " + describeWait(*wait));
            if (!sleepFor(*wait))
                break;
        }
    }
    running.store(false, std::memory_order_release);
}

struct Stream::Impl {
    std::shared_ptr<StreamWorker> worker;
    std::mutex threadMutex;  // filter, disconnect and the destructor may race for the thread
    std::thread thread;
    bool filtered = false;
};

Stream::Stream(const Auth& auth, std::shared_ptr<StreamListener> listener, StreamOptions options)
    : impl_(std::make_unique<Impl>()) {
    if (!listener)
        throw std::invalid_argument("a stream needs a listener");
    impl_->worker = std::make_shared<StreamWorker>(auth, std::move(listener), std::move(options));
}

Stream::~Stream() {
    impl_->worker->requestStop();
    std::lock_guard lock(impl_->threadMutex);
    if (!impl_->thread.joinable())
        return;
    if (impl_->worker->onOwnThread())
        impl_->thread.detach();  // it holds the worker and ends as soon as the listener returns
    else
        impl_->thread.join();
}

void Stream::filter(std::vector<std::string> track) {
    std::string phrases;
    for (const std::string& phrase : track) {
        if (!phrases.empty())
            phrases += ',';
        phrases += phrase;
    }
    std::lock_guard lock(impl_->threadMutex);
    if (impl_->filtered)
        throw std::logic_error("a stream is filtered once");
    impl_->filtered = true;
    if (impl_->worker->stopRequested())
        return;
    // Set before the thread starts, which clears it when it ends.
    impl_->worker->running.store(true, std::memory_order_release);
    try {
        impl_->thread = std::thread(
            [worker = impl_->worker, phrases = std::move(phrases)] { worker->run(phrases); });
    } catch (...) {
        impl_->worker->running.store(false, std::memory_order_release);
        throw;
    }
}

void Stream::disconnect() {
    impl_->worker->requestStop();
    if (impl_->worker->onOwnThread())
        return;  // the thread ends once the listener returns; nobody can wait for it here
    std::lock_guard lock(impl_->threadMutex);
    if (impl_->thread.joinable())
        impl_->thread.join();
}

bool Stream::running() const {
    return impl_->worker->running.load(std::memory_order_acquire);
}

}  // namespace twitter
