// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QWidget>

namespace pelloran {

// The save-file dialog behind both destination choosers: Qt's own, with its default title and no
// directory, file or file types, modal over `parent`; it asks before it takes the name of an
// existing file and creates no file. Returns the chosen path, or "" when it was cancelled.
// - A name typed with double quotes is taken whole, as typed. (Qt's dialog reads quotes as a list
//   of names, "a" "b", and would keep only the first quoted one: my "dest" x would become dest.)
// - It leaves nothing behind in the user's configuration: no history, no last folder.
QString askSaveName(QWidget* parent);

}  // namespace pelloran
