// SPDX-License-Identifier: Apache-2.0
#pragma once

// What a composition root hands the program's window, and start-up once the application exists.

#include <QString>
#include <memory>

#include "app/seams.h"
#include "program/main_window.h"
#include "twitter/auth.h"

namespace pelloran {

// What a composition root hands the window: the credentials that `auth` is built from, the seams
// in use (where the service is, the save dialog) and the main window's title.
struct ProgramParts {
    twitter::Auth credentials;
    Seams seams = Seams::real();
    QString title = QStringLiteral("Pelloran");
};

// The program's own parts: the credentials in "auth.txt" in the working directory, read now
// (a failure throws, naming it), the service's own addresses and the title "Pelloran".
ProgramParts pelloranParts();

// Start-up once the application exists: builds `auth` once from parts.credentials, sets the
// counters to 0, puts parts.seams in use, then builds the main window with `banner`, titled
// parts.title. Throws when the banner cannot be used.
std::unique_ptr<MainWindow> buildProgramWindow(ProgramParts parts, const QString& banner);

}  // namespace pelloran
