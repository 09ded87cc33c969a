// SPDX-License-Identifier: Apache-2.0
#include "gui/banner.h"

#include <QImage>
#include <stdexcept>
#include <string>

#include "picture/resample.h"
#include "textio/console.h"

namespace gui {

QImage loadBannerImage(const QString& path) {
    const std::string file = path.toStdString();
    try {
        const picture::RgbPicture picture =
            picture::decodeResampled(file, bannerWidth, bannerHeight);
        if (!picture.warning.empty()) {
            textio::reportWarning("the banner picture \"" + file + "\" is cut short or damaged (" +
                                  picture.warning + "); what is missing shows grey");
        }
        // A view over the vector, copied into an image that owns its pixels.
        return QImage(picture.pixels.data(), picture.width, picture.height,
                      qsizetype{3} * picture.width, QImage::Format_RGB888)
            .copy();
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("cannot load the banner picture \"" + file + "\": " + e.what());
    }
}

QPixmap loadBanner(const QString& path) {
    return QPixmap::fromImage(loadBannerImage(path));
}

}  // namespace gui
