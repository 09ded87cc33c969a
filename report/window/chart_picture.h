// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QWidget>

namespace report {

enum class PictureFormat { png, svg };

// Saves what `widget` shows (the charts) as a PNG picture or an SVG drawing, whole or not at
// all: a file of that name keeps what it held when saving fails. Throws std::runtime_error.
void savePicture(QWidget& widget, const QString& path, PictureFormat format);

}  // namespace report
