#pragma once

#include <QAbstractButton>
#include <functional>

namespace pelloran {

// Runs work that the window started (a button, a dialog's result). A failure it throws is
// reported on standard error (reportFailure) and goes no further, so the window stays usable.
// Qt's libraries are built without exception support: an exception must never unwind through
// their frames (it would skip their clean-up), so the report is made here, at the edge between
// Qt's event dispatch and our work. Application::notify only catches what slips past this.
void runReported(const std::function<void()>& work);

// Connects the button's clicked signal to `work`, run through runReported.
void onClicked(QAbstractButton* button, std::function<void()> work);

}  // namespace pelloran
