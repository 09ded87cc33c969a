// SPDX-License-Identifier: Apache-2.0
#include "program/command_line.h"

namespace pelloran {

const char* helpText() {
    return "Usage: pelloran [--help | --version] [Qt's options]\n"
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
           "  --version  print the version and exit\n"
           "\n";
}

std::optional<int> answerCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err) {
    return answerCommandLine({"pelloran", PELLORAN_VERSION, helpText()}, arguments, out, err);
}

}  // namespace pelloran
