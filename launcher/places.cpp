// SPDX-License-Identifier: Apache-2.0
#include "launcher/places.h"

#include <QFile>
#include <QStandardPaths>

namespace pelloran::launcher {

std::filesystem::path userFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return std::filesystem::path(QFile::encodeName(documents).toStdString()) / "Pelloran";
}

QString shown(const std::filesystem::path& path) {
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

}  // namespace pelloran::launcher
