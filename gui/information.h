// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>

namespace gui {

// A modal information box (information icon, title, message, one OK button) over the main
// window. Returns once the user has dismissed it; the GUI thread serves events meanwhile, and
// before it returns it carries out all the work handed to it until then (postToGui).
void showInformation(const QString& title, const QString& message);

}  // namespace gui
