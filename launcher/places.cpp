// SPDX-License-Identifier: Apache-2.0
#include "launcher/places.h"

#include <QFile>
#include <QStandardPaths>

namespace pelloran::launcher {

std::filesystem::path userFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return std::filesystem::path(QFile::encodeName(documents).toStdString()) / "Pelloran";
}

}  // namespace pelloran::launcher
