// SPDX-License-Identifier: Apache-2.0
// The report window on the offscreen platform: the fixture's totals, chart series and top lists;
// records appended while it is open; a file replaced; the exports and the chart pictures; a file
// that is not UTF-8; a file dropped on it and one that is not there yet.

#include <gtest/gtest.h>

#include <QBarSet>
#include <QCategoryAxis>
#include <QFile>
#include <QImage>
#include <QLineSeries>
#include <QMimeData>
#include <QStackedBarSeries>
#include <QTemporaryDir>
#include <QUrl>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "report/window/report_window.h"
#include "tests/report/report_fixture.h"
#include "tests/stream/gui_wait.h"

namespace report {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using pelloran::test::serveUntil;

constexpr FollowTiming kQuick{10ms, 10ms, 10ms};

std::string record(const std::string& user, const std::string& id, const char* classLine) {
    return "Twitter Username: " + user + "\nTweet: #live post\"\nLink: https://twitter.com/" +
           user + "/status/" + id + "\n" + classLine + "\n\n\n";
}

std::vector<qreal> values(const QBarSet* set) {
    std::vector<qreal> out;
    for (int i = 0; i < set->count(); ++i) {
        out.push_back(set->at(i));
    }
    return out;
}

std::vector<QPointF> points(const QLineSeries* line) {
    const QList<QPointF> list = line->points();
    return {list.begin(), list.end()};
}

class Window : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.isValid());
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        dialogs_.openRecordFile = [this](QWidget*, const QString&) { return chosen_; };
        dialogs_.saveFile = [this](QWidget*, const QString&, const QString&, const QString&,
                                   QString* filter) {
            if (filter != nullptr) {
                *filter = chosenFilter_;
            }
            return chosen_;
        };
        window_ = std::make_unique<ReportWindow>(dialogs_, kQuick);
        window_->show();
    }

    fs::path file(const std::string& name) const {
        return fs::path(scratch_.path().toStdString()) / name;
    }
    void append(const fs::path& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
    }
    // Serves events until the window shows a snapshot that `wanted` takes.
    void waitFor(const std::function<bool(const ReportSnapshot&)>& wanted) {
        ASSERT_TRUE(serveUntil([&] { return window_->shown() && wanted(*window_->shown()); }, 60s));
    }
    void waitUntilRead() {
        waitFor([](const ReportSnapshot& s) { return s.state == ReadState::following; });
    }

    template <typename Series>
    std::vector<Series*> seriesOf(QChart* chart) {
        std::vector<Series*> out;
        for (QAbstractSeries* s : chart->series()) {
            if (auto* typed = qobject_cast<Series*>(s)) {
                out.push_back(typed);
            }
        }
        return out;
    }

    QTemporaryDir scratch_;
    ReportDialogs dialogs_;
    QString chosen_;
    QString chosenFilter_;
    std::unique_ptr<ReportWindow> window_;
};

TEST_F(Window, ShowsTheFixturesTotalsChartsAndTopLists) {
    window_->openRecordFile(QString::fromStdString(test::kFixture.string()));
    waitUntilRead();
    EXPECT_EQ(window_->totalsText(), "Positive 3 | Neutral 1 | Negative 1");
    EXPECT_EQ(window_->summaryText(),
              "5 posts \u00B7 1 without a time (ids older than November 2010) \u00B7 1 line that "
              "is no record skipped \u00B7 a record cut short at the end (88 bytes) left out");
    EXPECT_EQ(window_->noticeText(), "");
    EXPECT_FALSE(window_->progressShown());

    // Posts from 15:00 to 15:04 UTC, a bucket a minute, stacked by class.
    EXPECT_EQ(window_->postsChart()->title(), "Posts per minute");
    const auto bars = seriesOf<QStackedBarSeries>(window_->postsChart());
    ASSERT_EQ(bars.size(), 1u);
    const QList<QBarSet*> sets = bars[0]->barSets();
    ASSERT_EQ(sets.size(), 3);
    EXPECT_EQ(sets[0]->label(), "Positive");
    EXPECT_EQ(values(sets[0]), (std::vector<qreal>{1, 0, 0, 0, 1}));
    EXPECT_EQ(sets[1]->label(), "Neutral");
    EXPECT_EQ(values(sets[1]), (std::vector<qreal>{0, 0, 1, 0, 0}));
    EXPECT_EQ(sets[2]->label(), "Negative");
    EXPECT_EQ(values(sets[2]), (std::vector<qreal>{1, 0, 0, 0, 0}));
    auto* axis = qobject_cast<QCategoryAxis*>(bars[0]->attachedAxes().front());
    ASSERT_NE(axis, nullptr);
    EXPECT_EQ(axis->categoriesLabels(), (QStringList{"15:00", "15:01", "15:02", "15:03", "15:04"}));
    EXPECT_TRUE(axis->titleText().startsWith("Local time (")) << axis->titleText().toStdString();

    // The share of each class in the buckets that have posts.
    const auto lines = seriesOf<QLineSeries>(window_->shareChart());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]->name(), "Positive");
    EXPECT_EQ(points(lines[0]), (std::vector<QPointF>{{0, 50}, {2, 0}, {4, 100}}));
    EXPECT_EQ(points(lines[1]), (std::vector<QPointF>{{0, 0}, {2, 100}, {4, 0}}));
    EXPECT_EQ(points(lines[2]), (std::vector<QPointF>{{0, 50}, {2, 0}, {4, 0}}));

    const auto rows = [](const TopList* list) {
        std::vector<std::pair<QString, QString>> out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            out.emplace_back(list->topLevelItem(i)->text(0), list->topLevelItem(i)->text(1));
        }
        return out;
    };
    using Rows = std::vector<std::pair<QString, QString>>;
    EXPECT_EQ(rows(window_->accounts()),
              (Rows{{"@marenholt", "2"}, {"@aleks", "1"}, {"@jorn_k", "1"}, {"@sigrid_n", "1"}}));
    EXPECT_EQ(rows(window_->hashtags()), (Rows{{"#pelloran", "2"}, {"#caf\u00e9", "1"}}));
}

TEST_F(Window, FollowsRecordsAppendedAndStartsOverOnAFileReplaced) {
    const fs::path stream = file("stream.csv");
    fs::copy_file(test::kFixture, stream);
    window_->openRecordFile(QString::fromStdString(stream.string()));
    waitUntilRead();
    // The torn record finished, and two more a minute later.
    append(stream, "61\nSentiment: Negative\n\n\n" +
                       record("marenholt", "1371115147883446272", "Sentiment: Negative") +
                       record("nils", "1371115147883446273", "Sentiment: Postive"));
    waitFor([](const ReportSnapshot& s) { return s.records == 8; });
    EXPECT_EQ(window_->totalsText(), "Positive 4 | Neutral 1 | Negative 3");
    const auto bars = seriesOf<QStackedBarSeries>(window_->postsChart());
    ASSERT_EQ(bars.size(), 1u);
    EXPECT_EQ(values(bars[0]->barSets()[0]), (std::vector<qreal>{1, 0, 0, 0, 1, 1}));
    EXPECT_EQ(values(bars[0]->barSets()[2]), (std::vector<qreal>{1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(window_->hashtags()->topLevelItem(0)->text(0), "#live");

    const fs::path replacement = file("new.csv");
    append(replacement, record("nils", "1371115147883446273", "Sentiment: Neutral"));
    fs::rename(replacement, stream);
    waitFor([](const ReportSnapshot& s) { return s.generation == 1 && s.records == 1; });
    EXPECT_EQ(window_->totalsText(), "Positive 0 | Neutral 1 | Negative 0");
    EXPECT_EQ(values(seriesOf<QStackedBarSeries>(window_->postsChart())[0]->barSets()[1]),
              (std::vector<qreal>{1}));

    fs::resize_file(stream, 0);
    waitFor([](const ReportSnapshot& s) { return s.generation == 2; });
    EXPECT_EQ(window_->totalsText(), "Positive 0 | Neutral 0 | Negative 0");
}

TEST_F(Window, SavesTheRecordsAsCsvAndJsonLinesAndTheChartAsPictures) {
    window_->openRecordFile(QString::fromStdString(test::kFixture.string()));
    waitUntilRead();
    const fs::path data = fs::path(PELLORAN_TEST_DATA) / "report";
    for (const auto& [format, expected] : {std::pair{ExportFormat::csv, "fixture.expected.csv"},
                                           {ExportFormat::jsonLines, "fixture.expected.jsonl"}}) {
        chosen_ = QString::fromStdString(file(expected).string());
        bool saved = false;
        QObject::connect(
            window_.get(), &ReportWindow::exportFinished, window_.get(),
            [&](bool ok) { saved = ok; }, Qt::SingleShotConnection);
        window_->exportRecords(format);
        ASSERT_TRUE(serveUntil([&] { return saved; }, 60s));
        EXPECT_EQ(test::fileBytes(file(expected)), test::fileBytes(data / expected)) << expected;
    }

    chosen_ = QString::fromStdString(file("chart").string());  // the filter gives the suffix
    chosenFilter_ = QStringLiteral("PNG picture (*.png)");
    window_->saveChartPicture();
    const QImage picture(QString::fromStdString(file("chart.png").string()));
    EXPECT_EQ(picture.size(), window_->charts()->size());
    chosen_ = QString::fromStdString(file("chart.svg").string());
    window_->saveChartPicture();
    const std::string svg = test::fileBytes(file("chart.svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos);
    EXPECT_NE(svg.find("Posts per minute"), std::string::npos);
}

TEST_F(Window, AFileThatIsNotUtf8IsShownButNotSaved) {
    const fs::path latin1 = file("latin1.csv");
    append(latin1, record("al", "1371115147883446273", "Sentiment: Postive") +
                       "Twitter Username: bo\nTweet: caf\xE9\"\nLink: https://twitter.com/bo/"
                       "status/1371115147883446274\nSentiment: Negative\n\n\n");
    window_->openRecordFile(QString::fromStdString(latin1.string()));
    waitUntilRead();
    EXPECT_EQ(window_->totalsText(), "Positive 1 | Neutral 0 | Negative 1");
    EXPECT_TRUE(
        window_->noticeText().startsWith("Not all of this file is UTF-8 text (from byte 148 "
                                         "on)"))
        << window_->noticeText().toStdString();

    pelloran::test::InformationBoxes boxes;
    chosen_ = QString::fromStdString(file("out.csv").string());
    bool finished = false;
    QObject::connect(
        window_.get(), &ReportWindow::exportFinished, window_.get(), [&](bool) { finished = true; },
        Qt::SingleShotConnection);
    window_->exportRecords(ExportFormat::csv);
    ASSERT_TRUE(serveUntil([&] { return finished && !boxes.seen().empty(); }, 60s));
    EXPECT_EQ(boxes.seen().front().title, "Save as CSV");
    EXPECT_EQ(boxes.seen().front().text.toStdString(),
              latin1.string() + " is not UTF-8 text (line 8)");
    EXPECT_FALSE(fs::exists(file("out.csv")));
}

TEST_F(Window, OpensAFileDroppedOnIt) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(test::kFixture.string()))});
    // As a drag over the window and its drop deliver it.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window_.get(), &drop);
    waitUntilRead();
    ASSERT_TRUE(window_->shown());
    EXPECT_EQ(window_->shown()->records, 5u);
    EXPECT_TRUE(window_->windowTitle().startsWith("fixture.csv"));
}

TEST_F(Window, SaysWhatKeepsAFileFromBeingReadAndReadsItOnceItIsThere) {
    const fs::path later = file("later.csv");
    chosen_ = QString::fromStdString(later.string());
    window_->chooseRecordFile();
    ASSERT_TRUE(serveUntil([&] { return !window_->noticeText().isEmpty(); }, 60s));
    EXPECT_EQ(window_->noticeText().toStdString(),
              "cannot open the record file " + later.string() +
                  ": No such file or directory. It is looked at again every second.");
    append(later, record("nils", "1371115147883446273", "Sentiment: Neutral"));
    waitUntilRead();
    EXPECT_EQ(window_->shown()->records, 1u);
    EXPECT_EQ(window_->noticeText(), "");
}

}  // namespace
}  // namespace report
