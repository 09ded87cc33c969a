// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLineEdit>
#include <QString>
#include <functional>

namespace pelloran {

// Behind both Run buttons: reads the field's text, calls the page's operation on the GUI thread
// and waits for it, and then starts a heartbeat worker. A throwing operation starts none (the
// exception goes on to the failure report: connect Run with onClicked, gui/window_work.h).
void runDispatch(const QLineEdit& field, const std::function<void(const QString&)>& operation);

}  // namespace pelloran
