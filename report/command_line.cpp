// SPDX-License-Identifier: Apache-2.0
#include "report/command_line.h"

#include "report/record_conversion.h"

namespace report {
namespace {

bool withoutWindow(const std::string& argument) {
    return argument == "--csv" || argument == "--jsonl" || argument == "--help" ||
           argument == "--version";
}

ReportCommand refused(std::string why) {
    ReportCommand command;
    command.kind = ReportCommand::Kind::refused;
    command.refusal = std::move(why);
    return command;
}

}  // namespace

const char* reportHelpText() {
    return "Usage: pelloran-report [FILE]\n"
           "       pelloran-report --csv OUT FILE\n"
           "       pelloran-report --jsonl OUT FILE\n"
           "\n"
           "Shows what a Tweet Stream record file holds: the posts by sentiment, a chart of\n"
           "them over time, the share of each sentiment, the ten accounts with most posts\n"
           "and the ten most used hashtags. It follows the file while a stream adds to it.\n"
           "\n"
           "  --csv OUT FILE    write the records of FILE to OUT as CSV and exit\n"
           "  --jsonl OUT FILE  write them as JSON Lines and exit\n"
           "  --help            print this text and exit\n"
           "  --version         print the version and exit\n"
           "\n"
           "Both outputs have the columns created_at, username, id, link, sentiment, text\n"
           "and sentiment_label, in UTF-8. A conversion that cannot be done (FILE missing,\n"
           "a folder, or not UTF-8 text) writes one line on standard error and exits with\n"
           "status 1.\n";
}

bool wantsWindow(const std::vector<std::string>& arguments) {
    return arguments.empty() || !withoutWindow(arguments.front());
}

ReportCommand readCommandLine(const std::vector<std::string>& arguments) {
    ReportCommand command;
    if (arguments.empty()) {
        return command;
    }
    const std::string& first = arguments.front();
    if (first == "--csv" || first == "--jsonl") {
        if (arguments.size() != 3) {
            return refused(first + " takes two arguments: " + first + " OUT FILE");
        }
        command.kind = ReportCommand::Kind::convert;
        command.format = first == "--csv" ? ExportFormat::csv : ExportFormat::jsonLines;
        command.output = arguments[1];
        command.recordFile = arguments[2];
        return command;
    }
    if (arguments.size() == 1 && first == "--help") {
        command.kind = ReportCommand::Kind::help;
        return command;
    }
    if (arguments.size() == 1 && first == "--version") {
        command.kind = ReportCommand::Kind::version;
        return command;
    }
    // The window takes one record file, after "--" when its name begins with a dash.
    const bool ended = first == "--";
    const std::size_t at = ended ? 1 : 0;
    if (arguments.size() == at) {
        return command;
    }
    if (arguments.size() == at + 1 && (ended || !arguments[at].starts_with('-'))) {
        command.recordFile = arguments[at];
        return command;
    }
    // The first option the window does not take, or else the second file.
    std::size_t wrong = at;
    while (wrong < arguments.size() && (ended || !arguments[wrong].starts_with('-'))) {
        ++wrong;
    }
    if (wrong == arguments.size()) {
        wrong = at + 1;
    }
    return refused("unexpected argument \"" + arguments[wrong] + "\"; see pelloran-report --help");
}

int runWithoutWindow(const ReportCommand& command, std::ostream& out, std::ostream& err) {
    switch (command.kind) {
        case ReportCommand::Kind::help:
            out << reportHelpText() << std::flush;
            return 0;
        case ReportCommand::Kind::version:
            out << "pelloran-report " PELLORAN_VERSION "\n" << std::flush;
            return 0;
        case ReportCommand::Kind::convert:
            try {
                convertRecordFile(command.recordFile, command.output, command.format);
                return 0;
            } catch (const std::exception& e) {
                err << "pelloran-report: " << e.what() << "\n" << std::flush;
                return kConversionFailed;
            }
        case ReportCommand::Kind::refused:
        case ReportCommand::Kind::window:
            break;
    }
    err << "pelloran-report: " << command.refusal << "\n" << std::flush;
    return kUsageRefused;
}

}  // namespace report
