// SPDX-License-Identifier: Apache-2.0
#include "report/window/chart_picture.h"

#include <QPainter>
#include <QPixmap>
#include <QSaveFile>
#include <QSvgGenerator>
#include <stdexcept>

namespace report {

void savePicture(QWidget& widget, const QString& path, PictureFormat format) {
    QSaveFile file(path);
    const auto failed = [&](const QString& why) {
        return std::runtime_error(
            QStringLiteral("cannot save the chart as %1: %2").arg(path, why).toStdString());
    };
    if (!file.open(QIODevice::WriteOnly)) {
        throw failed(file.errorString());
    }
    if (format == PictureFormat::png) {
        if (!widget.grab().save(&file, "PNG")) {
            throw failed(QStringLiteral("the picture could not be written"));
        }
    } else {
        QSvgGenerator svg;
        svg.setOutputDevice(&file);
        svg.setSize(widget.size());
        svg.setViewBox(widget.rect());
        svg.setTitle(QStringLiteral("Pelloran Report"));
        QPainter painter;
        if (!painter.begin(&svg)) {
            throw failed(QStringLiteral("the drawing could not be begun"));
        }
        widget.render(&painter);
        painter.end();
    }
    if (!file.commit()) {
        throw failed(file.errorString());
    }
}

}  // namespace report
