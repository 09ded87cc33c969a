// SPDX-License-Identifier: Apache-2.0
// A wrapped label's text cut to its box: whole when it fits, otherwise the lines that fit with
// the last one elided, never more than the box holds.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <string>

#include "gui/wrapped_text.h"

namespace gui {
namespace {

struct FitRow {
    std::string name;
    QString text;
    double lines = 1;  // the box's height, in lines
    double width = 200;
    bool cut = false;  // the text is cut short
};

void PrintTo(const FitRow& row, std::ostream* os) {
    *os << row.name;
}

// The height `text` takes when laid out as QPainter::drawText lays it out.
qreal laidOutHeight(const QString& text, const QFont& font, const QTextOption& option,
                    qreal width) {
    QString laid = text;
    laid.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(laid, font);
    layout.setTextOption(option);
    layout.beginLayout();
    const qreal leading = QFontMetricsF(font).leading();
    qreal height = -leading;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += leading + line.height();
    }
    layout.endLayout();
    return height;
}

class FittedText : public testing::TestWithParam<FitRow> {};

TEST_P(FittedText, ShowsWhatFitsAndElidesTheRest) {
    const FitRow& row = GetParam();
    const QFont font = QApplication::font();
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const QFontMetricsF fm(font);
    const QSizeF box(row.width, row.lines * fm.lineSpacing());

    const QString fitted = fittedText(row.text, font, option, box);
    if (!row.cut) {
        EXPECT_EQ(fitted, row.text);
        return;
    }
    ASSERT_TRUE(fitted.endsWith(QChar(0x2026))) << fitted.toStdString();
    // What shows is the text's beginning (line ends read as blanks on the elided line).
    QString begins = fitted.chopped(1);
    QString original = row.text;
    original.replace(QLatin1Char('\n'), QLatin1Char(' '));
    begins.replace(QLatin1Char('\n'), QLatin1Char(' '));
    EXPECT_TRUE(original.startsWith(begins)) << fitted.toStdString();
    // It fits the box: as many lines as the box holds, at least one.
    const qreal height = laidOutHeight(fitted, font, option, box.width());
    EXPECT_LE(height, std::max(box.height(), fm.height()) + 0.5) << fitted.toStdString();
    EXPECT_GE(height, fm.height());
}

const QString sentence = QStringLiteral(
    "the service refused the rule #pelloran: Client Forbidden: This request must be made using an "
    "approved developer account that is enrolled in the requested endpoint.");

INSTANTIATE_TEST_SUITE_P(
    Boxes, FittedText,
    testing::Values(FitRow{"FitsWhole", QStringLiteral("connected over API v2"), 1, 400, false},
                    FitRow{"FillsTwoLines", sentence, 2, 300, true},
                    FitRow{"OneLine", sentence, 1, 300, true},
                    FitRow{"LowerThanALineStillShowsOne", sentence, 0.5, 300, true},
                    FitRow{"ALongWordBreaksInside", QString(400, QLatin1Char('x')), 2, 200, true},
                    FitRow{"LineEndsOnTheElidedLine", QStringLiteral("one\ntwo\nthree\nfour\nfive"),
                           2, 60, true},
                    FitRow{"ManyLinesInATallBox", sentence, 20, 300, false}),
    [](const testing::TestParamInfo<FitRow>& row) { return row.param.name; });

}  // namespace
}  // namespace gui
