// SPDX-License-Identifier: Apache-2.0
// A burst of streamed tweets through the real window, as a user meets it: the loopback fake of
// the service (HTTPS, in a process of its own so that its buffers stay out of the figures) floods
// the stream page's stream as fast as the client reads, and the real main window, the real Run
// button, the real listener and analyser store and show every message.
//
//   stream_window_burst [--messages=N] [--display-wait=S] [--v2]
//       With --v2 the fake refuses v1.1 as today's service does, and the burst comes over API v2,
//       each post with an id and an author of its own, which the run counts.
//       Reports, on standard error, one line of key=value figures:
//       floor_per_s      bare open-append-close of the same record bytes, N times, before Run
//       stored_per_s     messages stored per second, from Run until the N-th is counted
//       stored_to_floor  the one over the other
//       rss_before_kib   resident memory just before Run; rss_peak_kib and rss_final_kib after
//       shown_after_ms   from the N-th stored until the window shows it (-1: not within S)
//       key_p50_ms, key_p99_ms, key_max_ms     a key event posted to the query field every 5 ms
//       probe_p50_ms, probe_p99_ms, probe_max_ms  work posted to the GUI thread every 5 ms
//       (a probe not answered when the figures are taken counts with the time it has waited)
//   stream_window_burst --close[=N] [--messages=N]
//       The real program (auth.txt and logo.jpg in a scratch folder) runs the same burst; once N
//       messages are stored the window is asked to close, as by its close button, and the line
//       gives close_to_exit_ms: how long until the process has ended (-1: not within 30 s).
//
// Standard output gets the program's console lines: send it to a file or a terminal.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/seams.h"
#include "app/state.h"
#include "gui/application.h"
#include "gui/gui_queue.h"
#include "program/main_view.h"
#include "program/main_window.h"
#include "program/program.h"
#include "stream/message_fields.h"
#include "stream/page2.h"
#include "stream/record_file.h"
#include "tests/support/fake_service.h"
#include "tests/support/fake_tweets.h"
#include "tests/support/save_dialog_stub.h"
#include "twitter/auth.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

struct Args {
    std::size_t messages = 1'000'000;
    std::size_t closeAt = 0;  // 0: the burst figures; otherwise close after this many
    double displayWait = 60;
    bool v2 = false;
};

Args parse(int argc, char** argv) {
    Args a;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto value = [&](const char* name) -> std::optional<std::string> {
            const std::string prefix = std::string(name) + "=";
            if (arg.rfind(prefix, 0) == 0) {
                return arg.substr(prefix.size());
            }
            return std::nullopt;
        };
        if (auto v = value("--messages")) {
            a.messages = std::stoul(*v);
        } else if (auto d = value("--display-wait")) {
            a.displayWait = std::stod(*d);
        } else if (auto c = value("--close")) {
            a.closeAt = std::stoul(*c);
        } else if (arg == "--close") {
            a.closeAt = 200'000;
        } else if (arg == "--v2") {
            a.v2 = true;
        } else {
            throw std::runtime_error("unknown argument " + arg);
        }
    }
    return a;
}

void writeText(int fd, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0) {
            return;
        }
        at += static_cast<std::size_t>(n);
    }
}

// The loopback fake in a child process, started before this process has any thread. It floods
// every stream connection with `messages` tweets (four kinds in turn) and then holds it open;
// over v2 (refusing v1.1) each post has an id and an author of its own.
class FakeProcess {
  public:
    FakeProcess(std::size_t messages, bool v2) {
        int ready[2];
        int hold[2];
        if (::pipe(ready) != 0 || ::pipe(hold) != 0) {
            throw std::runtime_error("pipe");
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(hold[1]);
            {
                fake::FakeService::Options options;
                options.https = true;
                if (v2) {
                    options.v11 = fake::FakeService::Options::V11::Refuse;
                }
                fake::FakeService service(options);
                fake::StreamPlan flood;
                for (std::size_t kind = 0; kind < 4; ++kind) {
                    const std::size_t count = messages / 4 + (kind < messages % 4);
                    fake::Tweet post = fake::sampleTweet(kind);
                    if (v2) {
                        // Each kind's ids far from the others'.
                        post.id = std::to_string(1340407582946050049ULL + kind * 1'000'000'000ULL);
                        post.user.id = std::to_string(1'000'000'000ULL + kind * 100'000'000ULL);
                        flood.steps.push_back(fake::StreamStep::v2Flood(post, count, true));
                    } else {
                        flood.steps.push_back(
                            fake::StreamStep::flood(fake::tweetJson(post), count));
                    }
                }
                if (v2) {
                    service.setV2StreamPlans({}, flood);
                } else {
                    service.setStreamPlans({}, flood);
                }
                writeText(ready[1], service.baseUrl() + "\n" + service.caFile() + "\n");
                ::close(ready[1]);
                char c = 0;
                while (::read(hold[0], &c, 1) > 0) {
                }
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(hold[0]);
        hold_ = hold[1];
        std::string got;
        char buffer[512];
        for (ssize_t n; (n = ::read(ready[0], buffer, sizeof buffer)) > 0;) {
            got.append(buffer, static_cast<std::size_t>(n));
        }
        ::close(ready[0]);
        std::istringstream lines(got);
        std::getline(lines, baseUrl_);
        std::getline(lines, caFile_);
        if (baseUrl_.empty()) {
            throw std::runtime_error("the fake did not start");
        }
    }
    // The process ends without destructors; the fake ends when its pipe closes with it.

    twitter::StreamOptions streamOptions() const {
        twitter::StreamOptions o;
        o.baseUrl = baseUrl_;
        o.v2BaseUrl = baseUrl_;
        o.caFile = caFile_;
        return o;
    }

  private:
    pid_t pid_ = -1;
    int hold_ = -1;
    std::string baseUrl_;
    std::string caFile_;
};

long statusKiB(const char* field) {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(field, 0) == 0) {
            return std::stol(line.substr(std::string(field).size()));
        }
    }
    return -1;
}

// Bare open-append-close of the records the handler writes for the burst's messages.
double floorPerSecond(const fs::path& dir, std::size_t messages) {
    std::vector<std::string> records;
    for (std::size_t kind = 0; kind < 4; ++kind) {
        const std::string json = fake::tweetJson(fake::sampleTweet(kind));
        std::string record;
        pelloran::RecordFile::format(record, pelloran::cutMessage(json), "Sentiment: Neutral");
        records.push_back(record);
    }
    const std::string path = (dir / "floor.csv").string();
    const auto start = Clock::now();
    for (std::size_t i = 0; i < messages; ++i) {
        const std::string& record = records[i * 4 / messages];
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, record.data(), record.size()) < 0) {
            throw std::runtime_error("cannot write " + path);
        }
        ::close(fd);
    }
    const std::chrono::duration<double> took = Clock::now() - start;
    fs::remove(path);
    return static_cast<double>(messages) / took.count();
}

// Sends probes at a fixed rate and keeps, per probe, when it was sent and when it was answered.
class Probes {
  public:
    std::size_t sent(Clock::time_point at) {
        std::lock_guard lock(mutex_);
        sent_.push_back(at);
        answered_.push_back({});
        return sent_.size() - 1;
    }
    void answered(std::size_t i, Clock::time_point at) {
        std::lock_guard lock(mutex_);
        answered_[i] = at;
    }
    bool allAnswered() const {
        std::lock_guard lock(mutex_);
        return std::ranges::all_of(answered_, [](auto t) { return t != Clock::time_point{}; });
    }
    // Latencies in ms; an unanswered probe counts with what it has waited until `now`.
    std::vector<double> latencies(Clock::time_point now) const {
        std::lock_guard lock(mutex_);
        std::vector<double> ms;
        for (std::size_t i = 0; i < sent_.size(); ++i) {
            const auto end = answered_[i] == Clock::time_point{} ? now : answered_[i];
            ms.push_back(std::chrono::duration<double, std::milli>(end - sent_[i]).count());
        }
        std::ranges::sort(ms);
        return ms;
    }

  private:
    mutable std::mutex mutex_;
    std::vector<Clock::time_point> sent_;
    std::vector<Clock::time_point> answered_;
};

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) {
        return -1;
    }
    const auto at = static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(at, sorted.size() - 1)];
}

// A key press posted to a widget from another thread, carrying its probe number.
class ProbeKey : public QKeyEvent {
  public:
    explicit ProbeKey(std::size_t probe)
        : QKeyEvent(QEvent::KeyPress, Qt::Key_F13, Qt::NoModifier), probe_(probe) {}
    std::size_t probe() const { return probe_; }

  private:
    std::size_t probe_;
};

class KeyWatcher : public QObject {
  public:
    explicit KeyWatcher(Probes& probes) : probes_(probes) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (const auto* key = dynamic_cast<const ProbeKey*>(event)) {
            probes_.answered(key->probe(), Clock::now());
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    Probes& probes_;
};

// A fresh folder for the record files.
fs::path scratchFolder() {
    std::string pattern = (fs::temp_directory_path() / "pelloran-burst-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp");
    }
    return pattern;
}

// Raises the stream page, chooses `base` as the destination and types the query.
pelloran::Page2& prepareStreamPage(pelloran::MainWindow& window, const fs::path& base) {
    window.tweetStreamButton()->click();
    pelloran::Page2& page = *window.mainView()->page2();
    {
        const pelloran::test::SaveDialogStub dialog(QString::fromStdString(base.string()));
        page.getDest()->button()->click();
    }
    page.myDestination()->setText(QStringLiteral("#pelloran"));
    return page;
}

void settle(std::chrono::milliseconds time) {
    const auto until = Clock::now() + time;
    while (Clock::now() < until) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

double msSince(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

int burst(int argc, char** argv, const Args& args, const FakeProcess& fake) {
    const fs::path dir = scratchFolder();
    const double floor = floorPerSecond(dir, args.messages);

    gui::Application app(argc, argv);
    pelloran::auth = std::make_shared<const twitter::Auth>(fake::fakeAuth());
    pelloran::Seams seams = pelloran::seams();
    seams.stream = fake.streamOptions();
    const pelloran::ScopedSeams toFake(std::move(seams));
    pelloran::MainWindow window(QStringLiteral(PELLORAN_TEST_DATA "/banner_square.jpg"));
    window.show();
    pelloran::Page2& page = prepareStreamPage(window, dir / "burst");
    Probes keys;
    Probes posted;
    KeyWatcher watcher(keys);
    page.myDestination()->installEventFilter(&watcher);
    settle(500ms);

    const long rssBefore = statusKiB("VmRSS:");
    std::ofstream("/proc/self/clear_refs") << "5";  // peak RSS from here on
    std::atomic<long> rssPeak{rssBefore};
    std::atomic<bool> bursting{true};

    QLineEdit* field = page.myDestination();
    // The first key event makes the keyboard device; it belongs to the GUI thread.
    { const ProbeKey first(0); }
    std::thread prober([&] {
        while (bursting) {
            const auto now = Clock::now();
            QCoreApplication::postEvent(field, new ProbeKey(keys.sent(now)));
            const std::size_t i = posted.sent(now);
            gui::postToGui([&posted, i] { posted.answered(i, Clock::now()); });
            rssPeak = std::max(rssPeak.load(), statusKiB("VmRSS:"));
            std::this_thread::sleep_for(5ms);
        }
    });

    // Figures are taken on a thread of their own: a window that has fallen behind may not run
    // the event loop again for a long time.
    std::thread judge([&, start = Clock::now()] {
        while (pelloran::tweet_count < args.messages) {
            std::this_thread::sleep_for(1ms);
            rssPeak = std::max(rssPeak.load(), statusKiB("VmRSS:"));
        }
        const auto stored = Clock::now();
        bursting = false;
        prober.join();
        std::atomic<bool> shownAll{false};
        std::atomic<Clock::time_point::rep> shownAt{0};
        gui::postToGui([&] {
            shownAll = pelloran::tweets.get() ==
                       QStringLiteral("Tweets saved: ") + QString::number(args.messages);
            shownAt = Clock::now().time_since_epoch().count();
        });
        const auto deadline = stored + std::chrono::duration<double>(args.displayWait);
        while (shownAt == 0 && Clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
            rssPeak = std::max(rssPeak.load(), statusKiB("VmRSS:"));
        }
        const auto judged = Clock::now();
        const double shownAfter =
            shownAt == 0 ? -1 : msSince(stored, Clock::time_point(Clock::duration(shownAt.load())));
        std::this_thread::sleep_for(500ms);
        const long rssFinal = statusKiB("VmRSS:");
        const long hwm = statusKiB("VmHWM:");
        const std::vector<double> k = keys.latencies(judged);
        const std::vector<double> p = posted.latencies(judged);
        std::ostringstream line;
        const double storedPerSecond =
            static_cast<double>(args.messages) / (msSince(start, stored) / 1e3);
        line << "messages=" << args.messages << " floor_per_s=" << floor
             << " stored_per_s=" << storedPerSecond
             << " stored_to_floor=" << storedPerSecond / floor << " rss_before_kib=" << rssBefore
             << " rss_peak_kib=" << std::max(rssPeak.load(), hwm) << " rss_final_kib=" << rssFinal
             << " shown_after_ms=" << shownAfter << " shown_all=" << (shownAll ? 1 : 0)
             << " key_p50_ms=" << percentile(k, 0.5) << " key_p99_ms=" << percentile(k, 0.99)
             << " key_max_ms=" << percentile(k, 1) << " probe_p50_ms=" << percentile(p, 0.5)
             << " probe_p99_ms=" << percentile(p, 0.99) << " probe_max_ms=" << percentile(p, 1)
             << " probes=" << p.size() << "\n";
        writeText(STDERR_FILENO, line.str());
        std::error_code ignored;
        fs::remove_all(dir, ignored);
        std::fflush(stdout);
        std::_Exit(0);
    });

    page.runButton()->click();
    QApplication::exec();
    judge.join();
    return 0;
}

// The real program in a scratch folder, closed mid-burst; measured from the parent.
int closeMidBurst(int argc, char** argv, const Args& args, const FakeProcess& fake) {
    const fs::path dir = scratchFolder();
    std::ofstream(dir / "auth.txt") << "ck\ncs\nat\nas\n";
    fs::copy_file(PELLORAN_TEST_DATA "/banner_square.jpg", dir / "logo.jpg");
    int report[2];
    if (::pipe(report) != 0) {
        throw std::runtime_error("pipe");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        fs::current_path(dir);
        pelloran::Program program(argc, argv);
        pelloran::auth = std::make_shared<const twitter::Auth>(fake::fakeAuth());
        pelloran::seams().stream = fake.streamOptions();
        pelloran::MainWindow* window = &program.window();
        pelloran::Page2& page = prepareStreamPage(*window, dir / "burst");
        std::thread([window, at = args.closeAt, fd = report[1]] {
            while (pelloran::tweet_count < at) {
                std::this_thread::sleep_for(1ms);
            }
            writeText(fd, std::to_string(Clock::now().time_since_epoch().count()) + "\n");
            // As the close button does: an event for the GUI thread to handle in turn.
            QMetaObject::invokeMethod(window, "close", Qt::QueuedConnection);
        }).detach();
        page.runButton()->click();
        program.runUntilClosed();
    }
    ::close(report[1]);
    std::string got;
    char buffer[64];
    for (ssize_t n; got.find('\n') == std::string::npos &&
                    (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        got.append(buffer, static_cast<std::size_t>(n));
    }
    double closeToExit = -1;
    int status = -1;
    if (got.find('\n') != std::string::npos) {
        const Clock::time_point asked(Clock::duration(std::stoll(got)));
        const auto limit = asked + 30s;
        while (Clock::now() < limit) {
            int s = 0;
            if (::waitpid(child, &s, WNOHANG) == child) {
                closeToExit = msSince(asked, Clock::now());
                status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
                break;
            }
            std::this_thread::sleep_for(200us);
        }
    }
    if (closeToExit < 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    std::ostringstream line;
    line << "close_after=" << args.closeAt << " close_to_exit_ms=" << closeToExit
         << " exit_status=" << status << "\n";
    writeText(STDERR_FILENO, line.str());
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return closeToExit < 0 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const Args args = parse(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Before any thread exists in this process.
    const FakeProcess fake(
        args.closeAt > 0 ? std::max(args.messages, args.closeAt * 2) : args.messages, args.v2);
    int qtArgc = 1;
    return args.closeAt > 0 ? closeMidBurst(qtArgc, argv, args, fake)
                            : burst(qtArgc, argv, args, fake);
}
