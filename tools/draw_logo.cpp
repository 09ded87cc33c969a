// SPDX-License-Identifier: Apache-2.0
// draw-logo <file.jpg>: draws the program's banner picture. The committed logo.jpg at the
// repository root is this tool's output; the program resamples it to 700 x 111 at start-up.

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

namespace {

constexpr int width = 1400;  // twice the shown size, so that resampling has detail to keep
constexpr int height = 222;

void drawBackground(QPainter& p) {
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0.0, QColor(11, 31, 58));
    sky.setColorAt(1.0, QColor(17, 105, 142));
    p.fillRect(0, 0, width, height, sky);
}

// Flowing lines across the banner: the stream of posts.
void drawStream(QPainter& p) {
    for (int i = 0; i < 7; ++i) {
        QPainterPath wave;
        const double base = 40.0 + 24.0 * i;
        wave.moveTo(0, base);
        wave.cubicTo(width * 0.30, base - 60 + 9 * i, width * 0.60, base + 70 - 7 * i, width,
                     base - 10);
        p.setPen(QPen(QColor(255, 255, 255, 22 + 6 * i), 3.0));
        p.drawPath(wave);
    }
}

// A speech bubble holding three text lines: a post.
void drawBubble(QPainter& p) {
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(70, 46, 150, 110), 28, 28);
    QPainterPath tail;
    tail.moveTo(110, 150);
    tail.lineTo(96, 186);
    tail.lineTo(150, 152);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(bubble.united(tail));
    p.setPen(QPen(QColor(17, 105, 142), 10, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 3; ++i) {
        const int y = 78 + 24 * i;
        p.drawLine(100, y, i == 2 ? 160 : 190, y);
    }
}

void drawTitle(QPainter& p) {
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(104);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(255, 255, 255));
    p.drawText(QRect(270, 18, 1100, 130), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Pelloran"));

    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(38);
    p.setFont(subtitle);
    p.setPen(QColor(190, 225, 240));
    p.drawText(QRect(276, 140, 1100, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Tweet Stream  \u00b7  User Tweets  \u00b7  into text files"));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw-logo <file.jpg>\n");
        return 2;
    }
    // Draws into an image only: no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QImage banner(width, height, QImage::Format_RGB32);
    {
        QPainter p(&banner);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawBackground(p);
        drawStream(p);
        drawBubble(p);
        drawTitle(p);
    }
    if (!banner.save(QString::fromLocal8Bit(argv[1]), "JPEG", 92)) {
        std::fprintf(stderr, "draw-logo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
