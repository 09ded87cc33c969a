#pragma once

#include <QString>

namespace pelloran {

// A modal information box (information icon, title, message, one OK button) over the main
// window. Returns once the user has dismissed it; the GUI thread serves events meanwhile.
void showInformation(const QString& title, const QString& message);

}  // namespace pelloran
