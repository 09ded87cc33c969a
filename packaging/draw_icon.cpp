// SPDX-License-Identifier: Apache-2.0
// draw-icon <size> <file.png>: draws the program's icon, size x size pixels: the banner's post
// bubble on its blue, on a rounded square. The build draws every size the menu entry installs.

#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr double grid = 256.0;  // the drawing is made on this grid and scaled to the size

void drawTile(QPainter& p) {
    QLinearGradient sky(0, 0, grid, grid);
    sky.setColorAt(0.0, QColor(11, 31, 58));
    sky.setColorAt(1.0, QColor(17, 105, 142));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);
}

// The post: a speech bubble holding three text lines, as in the banner.
void drawBubble(QPainter& p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(40, 52, 176, 128), 36, 36);
    QPainterPath tail;
    tail.moveTo(78, 172);
    tail.lineTo(62, 218);
    tail.lineTo(128, 176);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(bubble.united(tail));
    p.setPen(QPen(QColor(17, 105, 142), 18, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const double y = 88 + 28 * i;
        p.drawLine(QPointF(76, y), QPointF(i == 2 ? 140 : 180, y));
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int size = argc == 3 ? std::atoi(argv[1]) : 0;
    if (size < 16 || size > 1024) {
        std::fprintf(stderr, "usage: draw-icon <size 16..1024> <file.png>\n");
        return 2;
    }
    // Shapes only, no text: painting on an image needs no GUI application.
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    {
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / grid, size / grid);
        drawTile(p);
        drawBubble(p);
    }
    if (!icon.save(QString::fromLocal8Bit(argv[2]), "PNG")) {
        std::fprintf(stderr, "draw-icon: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
