// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QPixmap>
#include <QString>

namespace gui {

inline constexpr int bannerWidth = 700;
inline constexpr int bannerHeight = 111;

// Decodes the JPEG picture at `path` and resamples it to exactly 700 x 111 with a pure Lanczos-3
// filter, stretching each axis on its own. Throws std::runtime_error naming the file when it is
// missing, is not a JPEG picture or claims more pixels than a banner could need (checked from its
// header, before anything is decoded). A picture that is cut short or damaged is shown as far as
// it decodes, with a warning on standard error.
QImage loadBannerImage(const QString& path);

// The same, as a pixmap ready to show (needs the GUI application).
QPixmap loadBanner(const QString& path);

}  // namespace gui
