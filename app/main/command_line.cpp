// SPDX-License-Identifier: Apache-2.0
#include "app/main/command_line.h"

namespace pelloran {

const char* helpText() {
    return "Usage: pelloran [--help | --version]\n"
           "\n"
           "Pelloran collects Twitter posts into text files. Its window has two pages:\n"
           "Tweet Stream follows a live stream of posts for a @username or #hashtag and\n"
           "records each with its sentiment; Get User Tweets writes one account's\n"
           "timeline to a text file.\n"
           "\n"
           "It works in the current directory, which must hold auth.txt (four lines:\n"
           "consumer key, consumer secret, access token, access token secret) and\n"
           "logo.jpg (the banner, a JPEG picture). The application menu starts it\n"
           "through pelloran-launcher, in the folder Pelloran in your documents.\n"
           "\n"
           "  --help     print this text and exit\n"
           "  --version  print the version and exit\n";
}

std::optional<int> answerCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err) {
    if (arguments.empty()) {
        return std::nullopt;
    }
    if (arguments.size() == 1 && arguments[0] == "--help") {
        out << helpText() << std::flush;
        return 0;
    }
    if (arguments.size() == 1 && arguments[0] == "--version") {
        out << "pelloran " PELLORAN_VERSION "\n" << std::flush;
        return 0;
    }
    // The first that is not one of the two, or the second of two that are.
    std::size_t wrong = 0;
    while (wrong < arguments.size() &&
           (arguments[wrong] == "--help" || arguments[wrong] == "--version")) {
        ++wrong;
    }
    if (wrong == arguments.size()) {
        wrong = 1;
    }
    err << "pelloran: unexpected argument \"" << arguments[wrong]
        << "\"; pelloran takes no options but --help and --version\n"
        << std::flush;
    return kUsageRefused;
}

}  // namespace pelloran
