#pragma once

#include <QPixmap>
#include <QString>

namespace pelloran {

inline constexpr int bannerWidth = 700;
inline constexpr int bannerHeight = 111;

// Decodes the picture at `path` and resamples it to exactly 700 x 111 with a Lanczos-3 filter,
// stretching each axis on its own. Throws std::runtime_error naming the file when it is missing
// or does not decode.
QImage loadBannerImage(const QString& path);

// The same, as a pixmap ready to show (needs the GUI application).
QPixmap loadBanner(const QString& path);

}  // namespace pelloran
