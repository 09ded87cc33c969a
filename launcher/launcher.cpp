// SPDX-License-Identifier: Apache-2.0
#include "launcher/launcher.h"

#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "launcher/program_run.h"
#include "launcher/startup_failure.h"
#include "launcher/tell_user.h"
#include "launcher/unexpected_end.h"

namespace pelloran::launcher {

namespace fs = std::filesystem;

Launcher::Launcher(Places places, std::vector<std::string> qtOptions)
    : places_(std::move(places)), qtOptions_(std::move(qtOptions)) {}

int Launcher::start() {
    try {
        if (!prepareFolder()) {
            tellUser(QMessageBox::Information, credentialsHelp(places_.folder), qtOptions_);
            return 1;
        }
        return runInFolder();
    } catch (const std::exception& e) {
        tellUser(QMessageBox::Critical,
                 QStringLiteral("Pelloran cannot start: %1").arg(QString::fromLocal8Bit(e.what())),
                 qtOptions_);
    }
    return 1;
}

bool Launcher::prepareFolder() const {
    std::error_code failed;
    fs::create_directories(places_.folder, failed);
    if (failed) {
        throw std::runtime_error("cannot make the folder " + places_.folder.string() + ": " +
                                 failed.message());
    }
    const fs::path banner = places_.folder / "logo.jpg";
    // symlink_status: a link the user put there counts as their file, even a dangling one.
    if (!fs::exists(fs::symlink_status(banner))) {
        // Without overwrite: a file that appeared in the meantime is kept, and this fails.
        fs::copy_file(places_.banner, banner, fs::copy_options::none, failed);
        if (failed) {
            throw std::runtime_error("cannot copy the banner picture " + places_.banner.string() +
                                     " to " + banner.string() + ": " + failed.message());
        }
    }
    return fs::exists(places_.folder / "auth.txt");
}

int Launcher::runInFolder() const {
    std::error_code failed;
    fs::current_path(places_.folder, failed);
    if (failed) {
        throw std::runtime_error("cannot enter the folder " + places_.folder.string() + ": " +
                                 failed.message());
    }
    const ProgramEnd end = runProgram(places_.program, qtOptions_);
    if (!end.signalled && end.status == 0) {
        return 0;  // its window was closed
    }
    // What it wrote is on standard error already; the box shows its end with what to do.
    if (!end.signalled && end.status == kStartUpFailed) {
        showBox(QMessageBox::Warning, startUpFailureHelp(end, places_.folder), qtOptions_);
    } else {
        tellUser(QMessageBox::Critical, unexpectedEndHelp(end), qtOptions_,
                 QStringLiteral("pelloran-launcher: Pelloran stopped unexpectedly (%1)")
                     .arg(endInWords(end)));
    }
    return end.status;
}

QString credentialsHelp(const fs::path& folder) {
    return QStringLiteral(
               "Pelloran reads your Twitter API credentials from the file\n\n"
               "%1\n\n"
               "which is not there yet. Create it as a text file with these four lines, in this "
               "order:\n\n"
               "1. consumer key\n"
               "2. consumer secret\n"
               "3. access token\n"
               "4. access token secret\n\n"
               "Then start Pelloran again.")
        .arg(shown(folder / "auth.txt"));
}

}  // namespace pelloran::launcher
