// SPDX-License-Identifier: Apache-2.0
#include "startup/command_line.h"

#include <algorithm>
#include <array>

namespace pelloran {
namespace {

struct QtOption {
    std::string_view name;
    bool takesValue;   // the next argument is its value
    bool equalsValue;  // also given as "-name=value", in one argument
};

// What Qt 6 takes from the command line: the options that the QGuiApplication and QApplication
// constructors document (qguiapplication.html#QGuiApplication, qapplication.html#QApplication),
// with the two for X11, and those that its X11 platform plugin takes besides (-name, -visual,
// -title, -icon, -nograb, -dograb). Qt takes each with one dash or two. Qt 4's -sync and
// -graphicssystem are gone from Qt 6, which would leave them, so they are refused as others are.
constexpr std::array<QtOption, 21> kQtOptions{{
    {"-platform", true, false},      {"-platformpluginpath", true, false},
    {"-platformtheme", true, false}, {"-plugin", true, false},
    {"-display", true, false},       {"-name", true, false},
    {"-visual", true, false},        {"-qwindowgeometry", true, false},
    {"-geometry", true, false},      {"-qwindowtitle", true, false},
    {"-title", true, false},         {"-qwindowicon", true, false},
    {"-icon", true, false},          {"-style", true, true},
    {"-stylesheet", true, true},     {"-session", true, false},
    {"-reverse", false, false},      {"-widgetcount", false, false},
    {"-nograb", false, false},       {"-dograb", false, false},
    {"-qmljsdebugger", true, true},
}};

// "--name" is "-name" to Qt.
std::string_view oneDash(std::string_view argument) {
    if (argument.size() > 2 && argument.substr(0, 2) == "--") {
        argument.remove_prefix(1);
    }
    return argument;
}

// How many arguments from `at` make one Qt option (with its value), or 0 when the argument there
// is none of Qt's. A Qt option that needs a value and has none counts 1 and sets `valueMissing`.
std::size_t qtOptionAt(const std::vector<std::string>& arguments, std::size_t at,
                       bool& valueMissing) {
    const std::string_view argument = oneDash(arguments[at]);
    for (const QtOption& option : kQtOptions) {
        if (argument == option.name) {
            if (!option.takesValue) {
                return 1;
            }
            valueMissing = at + 1 == arguments.size();
            return valueMissing ? 1 : 2;
        }
        if (option.equalsValue && argument.size() > option.name.size() &&
            argument.substr(0, option.name.size()) == option.name &&
            argument[option.name.size()] == '=') {
            return 1;
        }
    }
    return 0;
}

struct Split {
    std::vector<std::string> others;     // every argument that is not Qt's, in order
    std::optional<std::string> lacking;  // a Qt option given last without its value
};

Split split(const std::vector<std::string>& arguments) {
    Split parts;
    for (std::size_t at = 0; at < arguments.size();) {
        bool valueMissing = false;
        const std::size_t taken = qtOptionAt(arguments, at, valueMissing);
        if (valueMissing) {
            parts.lacking = arguments[at];
        }
        if (taken == 0) {
            parts.others.push_back(arguments[at]);
            ++at;
        } else {
            at += taken;
        }
    }
    return parts;
}

}  // namespace

std::optional<int> answerCommandLine(const CommandLineAnswers& answers,
                                     const std::vector<std::string>& arguments, std::ostream& out,
                                     std::ostream& err) {
    const Split parts = split(arguments);
    if (parts.lacking) {
        err << answers.program << ": Qt's option \"" << *parts.lacking << "\" needs a value\n"
            << std::flush;
        return kUsageRefused;
    }
    const std::vector<std::string>& others = parts.others;
    if (others.empty()) {
        return std::nullopt;
    }
    if (others.size() == 1 && others[0] == "--help") {
        out << answers.help << qtOptionsLine() << '\n' << std::flush;
        return 0;
    }
    if (others.size() == 1 && others[0] == "--version") {
        out << answers.program << ' ' << answers.version << '\n' << std::flush;
        return 0;
    }
    // The first that is not one of the two, or the second of two that are.
    std::size_t wrong = 0;
    while (wrong < others.size() && (others[wrong] == "--help" || others[wrong] == "--version")) {
        ++wrong;
    }
    if (wrong == others.size()) {
        wrong = 1;
    }
    err << answers.program << ": unexpected argument \"" << others[wrong] << "\"; "
        << answers.program << " takes no options but --help, --version and Qt's own\n"
        << std::flush;
    return kUsageRefused;
}

std::vector<std::string> qtOptionsIn(const std::vector<std::string>& arguments,
                                     const std::vector<std::string_view>& leavingOut) {
    std::vector<std::string> options;
    for (std::size_t at = 0; at < arguments.size();) {
        bool valueMissing = false;
        const std::size_t taken = qtOptionAt(arguments, at, valueMissing);
        if (taken == 0) {
            ++at;
            continue;
        }
        std::string_view name = oneDash(arguments[at]);
        name = name.substr(0, name.find('='));
        if (std::find(leavingOut.begin(), leavingOut.end(), name) == leavingOut.end()) {
            const auto first = arguments.begin() + static_cast<std::ptrdiff_t>(at);
            options.insert(options.end(), first, first + static_cast<std::ptrdiff_t>(taken));
        }
        at += taken;
    }
    return options;
}

std::string qtOptionsLine() {
    std::string line = "Qt's own options are taken as any Qt program takes them:";
    for (const QtOption& option : kQtOptions) {
        line += ' ';
        line += option.name;
    }
    return line;
}

}  // namespace pelloran
