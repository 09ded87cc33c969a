// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QAbstractButton>
#include <QString>
#include <functional>

namespace gui {

// Connects the button's clicked signal to `work`, which runs through textio::runReporting: a
// failure it throws is reported on standard error and then shown in a warning box titled `job`
// (showFailure), and goes no further, so the window stays usable. Qt's libraries are built
// without exception support, so an exception must never unwind through their frames (it would
// skip their clean-up); the report is made here, at the edge between Qt's event dispatch and our
// work. Application::notify only catches what slips past.
void onClicked(QAbstractButton* button, QString job, std::function<void()> work);

}  // namespace gui
