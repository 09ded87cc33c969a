// SPDX-License-Identifier: Apache-2.0
#include "report/window/report_window.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLocale>
#include <QMenuBar>
#include <QMimeData>
#include <QPointer>
#include <QSplitter>
#include <QStatusBar>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>

#include "gui/failure_box.h"
#include "gui/gui_queue.h"
#include "report/window/chart_picture.h"
#include "report/window/class_colours.h"
#include "report/window/time_charts.h"
#include "textio/console.h"

namespace report {
namespace {

// A file that takes longer than this to read, or to save, shows a progress bar.
constexpr int kProgressAfterMs = 500;

QString number(std::uint64_t n) {
    return QLocale().toString(static_cast<qulonglong>(n));
}

QString plural(std::uint64_t n, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(number(n), QLatin1String(n == 1 ? one : many));
}

// Runs the work of a menu entry; a failure is reported on standard error and in a box titled
// `job`, and goes no further (never through Qt's frames).
void runAction(const QString& job, const std::function<void()>& work) {
    if (const std::optional<std::string> report = textio::runReporting(work)) {
        gui::showFailure(job, QString::fromStdString(*report));
    }
}

QChartView* newChartView(QChart* chart) {
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new QChartView(chart);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(480, 220);
    return view;
}

}  // namespace

// What the follower finds, carried to the window on the GUI thread. A window gone, or onto
// another file since, drops it.
class ReportWindow::Bridge : public FollowListener {
  public:
    Bridge(ReportWindow* window, std::uint64_t session) : window_(window), session_(session) {}

    void progress(std::uint64_t done, std::uint64_t size) override {
        post([s = session_, done, size](ReportWindow& w) { w.showProgress(s, done, size); });
    }
    void snapshot(ReportSnapshot snapshot) override {
        post([s = session_, snapshot = std::move(snapshot)](ReportWindow& w) mutable {
            w.showSnapshot(s, std::move(snapshot));
        });
    }
    void failed(std::string report) override {
        post([s = session_, report = QString::fromStdString(report)](ReportWindow& w) {
            w.showFailure(s, report);
        });
    }

  private:
    template <typename Work>
    void post(Work work) {
        gui::postToGui([window = window_, work = std::move(work)]() mutable {
            if (window) {
                work(*window);
            }
        });
    }

    const QPointer<ReportWindow> window_;
    const std::uint64_t session_;
};

ReportWindow::ReportWindow(ReportDialogs dialogs, FollowTiming timing, QWidget* parent)
    : QMainWindow(parent), dialogs_(std::move(dialogs)), timing_(timing) {
    setWindowTitle(QStringLiteral("Pelloran Report"));
    setAcceptDrops(true);
    buildMenu();

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    fileLabel_ = new QLabel;
    QFont big = fileLabel_->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    fileLabel_->setFont(big);
    fileLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(fileLabel_);
    column->addWidget(buildTotalsRow());
    summary_ = new QLabel;
    column->addWidget(summary_);
    notice_ = new QLabel;
    notice_->setWordWrap(true);
    notice_->setTextFormat(Qt::PlainText);
    notice_->setStyleSheet(
        QStringLiteral("QLabel { background: #fff8c4; border: 1px solid #e0c040; padding: 6px; }"));
    notice_->hide();
    column->addWidget(notice_);

    body_ = new QStackedWidget;
    auto* hint = new QLabel(QStringLiteral(
        "Open a Tweet Stream record file (File \u25B8 Open\u2026), or drop one here.\n\n"
        "It shows the posts by sentiment over time, the accounts and hashtags seen most,\n"
        "and follows the file while a stream adds to it."));
    hint->setAlignment(Qt::AlignCenter);
    body_->addWidget(hint);
    auto* split = new QSplitter(Qt::Horizontal);
    split->addWidget(buildCharts());
    split->addWidget(buildSide());
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    body_->addWidget(split);
    column->addWidget(body_, 1);
    setCentralWidget(central);

    progress_ = new QProgressBar;
    progress_->setRange(0, 1000);
    progress_->setMaximumWidth(240);
    progress_->hide();
    statusBar()->addPermanentWidget(progress_);
    // The bar shows for a reading or a saving that is still under way after a while.
    progressTimer_ = new QTimer(this);
    progressTimer_->setSingleShot(true);
    progressTimer_->setInterval(kProgressAfterMs);
    connect(progressTimer_, &QTimer::timeout, this, [this] {
        if (export_ || (!path_.isEmpty() && (!shown_ || shown_->state == ReadState::reading))) {
            progress_->show();
        }
    });
    updateActions();
    resize(1100, 760);
}

ReportWindow::~ReportWindow() {
    // No thread of ours runs past the window, and nothing it queued finds it.
    export_.reset();
    follower_.reset();
}

void ReportWindow::buildMenu() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction* open = file->addAction(QStringLiteral("&Open\u2026"), this, [this] {
        runAction(QStringLiteral("Open"), [this] { chooseRecordFile(); });
    });
    open->setShortcut(QKeySequence::Open);
    file->addSeparator();
    exportCsv_ = file->addAction(QStringLiteral("Save as &CSV\u2026"), this, [this] {
        runAction(QStringLiteral("Save as CSV"), [this] { exportRecords(ExportFormat::csv); });
    });
    exportCsv_->setShortcut(QKeySequence::Save);
    exportJsonLines_ = file->addAction(QStringLiteral("Save as &JSON Lines\u2026"), this, [this] {
        runAction(QStringLiteral("Save as JSON Lines"),
                  [this] { exportRecords(ExportFormat::jsonLines); });
    });
    savePicture_ = file->addAction(QStringLiteral("Save Chart as &Picture\u2026"), this, [this] {
        runAction(QStringLiteral("Save Chart"), [this] { saveChartPicture(); });
    });
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
}

QWidget* ReportWindow::buildTotalsRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (const Sentiment s : kSentiments) {
        auto* label = new QLabel;
        label->setTextFormat(Qt::RichText);
        QFont font = label->font();
        font.setPointSizeF(font.pointSizeF() * 1.2);
        label->setFont(font);
        totals_[indexOf(s)] = label;
        layout->addWidget(label);
    }
    layout->addStretch(1);
    return row;
}

QWidget* ReportWindow::buildCharts() {
    charts_ = new QWidget;
    charts_->setAutoFillBackground(true);
    QPalette palette = charts_->palette();
    palette.setColor(QPalette::Window, Qt::white);
    charts_->setPalette(palette);
    auto* layout = new QVBoxLayout(charts_);
    layout->setContentsMargins(0, 0, 0, 0);
    postsChart_ = new QChart;
    shareChart_ = new QChart;
    layout->addWidget(newChartView(postsChart_), 3);
    layout->addWidget(newChartView(shareChart_), 2);
    return charts_;
}

QWidget* ReportWindow::buildSide() {
    auto* side = new QWidget;
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(0, 0, 0, 0);
    accounts_ = new TopList(QStringLiteral("Accounts with most posts"), QStringLiteral("Posts"),
                            QStringLiteral("@"));
    hashtags_ = new TopList(QStringLiteral("Hashtags in most posts"), QStringLiteral("Posts"),
                            QStringLiteral("#"));
    layout->addWidget(accounts_);
    layout->addWidget(hashtags_);
    side->setMinimumWidth(240);
    return side;
}

void ReportWindow::openRecordFile(const QString& path) {
    ++session_;
    follower_.reset();  // the old file's thread ends first
    export_.reset();
    path_ = QFileInfo(path).absoluteFilePath();
    shown_.reset();
    setWindowTitle(QStringLiteral("%1 \u2014 Pelloran Report").arg(QFileInfo(path_).fileName()));
    // Under the home folder, as "~/...".
    const QString home = QDir::homePath() + QLatin1Char('/');
    fileLabel_->setText(path_.startsWith(home) ? QStringLiteral("~/") + path_.mid(home.size())
                                               : QDir::toNativeSeparators(path_));
    summary_->setText(QStringLiteral("Reading\u2026"));
    for (QLabel* label : totals_) {
        label->clear();
    }
    setNotice({});
    postsChart_->removeAllSeries();
    shareChart_->removeAllSeries();
    accounts_->clear();
    hashtags_->clear();
    body_->setCurrentIndex(1);
    progress_->hide();
    statusBar()->showMessage(QStringLiteral("Reading %1\u2026").arg(QFileInfo(path_).fileName()));
    updateActions();
    bridge_ = std::make_unique<Bridge>(this, session_);
    follower_ = std::make_unique<RecordFollower>(path_.toStdString(), *bridge_, timing_);
    progressTimer_->start();  // a file read within the time shows no bar
}

void ReportWindow::chooseRecordFile() {
    const QString folder = path_.isEmpty() ? recordFolder() : QFileInfo(path_).absolutePath();
    const QString path = dialogs_.openRecordFile(this, folder);
    if (!path.isEmpty()) {
        openRecordFile(path);
    }
}

void ReportWindow::setProgress(std::uint64_t done, std::uint64_t size) {
    progress_->setValue(size == 0 ? 0
                                  : static_cast<int>(1000.0 * static_cast<double>(done) /
                                                     static_cast<double>(size)));
}

void ReportWindow::showProgress(std::uint64_t session, std::uint64_t done, std::uint64_t size) {
    if (session == session_ && !export_) {
        setProgress(done, size);
    }
}

void ReportWindow::showFailure(std::uint64_t session, const QString& report) {
    if (session != session_) {
        return;
    }
    if (!export_) {
        progressTimer_->stop();
        progress_->hide();
    }
    setNotice(report + QStringLiteral(". It is looked at again every second."));
    if (!shown_) {
        summary_->setText(QStringLiteral("Nothing read yet."));
    }
    statusBar()->showMessage(report);
}

void ReportWindow::setNotice(const QString& text) {
    notice_->setText(text);
    notice_->setVisible(!text.isEmpty());
}

void ReportWindow::showSnapshot(std::uint64_t session, ReportSnapshot snapshot) {
    if (session != session_) {
        return;
    }
    const ReportSnapshot& s = shown_.emplace(std::move(snapshot));
    for (const Sentiment c : kSentiments) {
        totals_[indexOf(c)]->setText(
            QStringLiteral("<span style=\"color:%1\">\u25A0</span> %2 <b>%3</b>")
                .arg(classColour(c).name(), classTitle(c), number(s.totals[indexOf(c)])));
    }
    QStringList parts{plural(s.records, "post", "posts")};
    if (s.timeUnknown > 0) {
        parts << QStringLiteral("%1 without a time (ids older than November 2010)")
                     .arg(number(s.timeUnknown));
    }
    if (s.skippedLines > 0) {
        parts << plural(s.skippedLines, "line that is no record skipped",
                        "lines that are no record skipped");
    }
    if (s.tornBytes > 0) {
        parts << QStringLiteral("a record cut short at the end (%1) left out")
                     .arg(plural(s.tornBytes, "byte", "bytes"));
    }
    summary_->setText(parts.join(QStringLiteral(" \u00B7 ")));
    showPosts(*postsChart_, s);
    showShares(*shareChart_, s);
    accounts_->show(s.accounts);
    hashtags_->show(s.hashtags);

    QStringList notices;
    if (!s.utf8) {
        notices << QStringLiteral(
                       "Not all of this file is UTF-8 text (from byte %1 on): what is not shows as "
                       "\uFFFD, and it cannot be saved as CSV or JSON Lines.")
                       .arg(number(s.firstNotUtf8));
    }
    const QString name = QFileInfo(path_).fileName();
    if (s.state == ReadState::gone) {
        notices << QStringLiteral(
            "The file has been removed or renamed: this is what it held. It is read again if it "
            "comes back.");
        statusBar()->showMessage(QStringLiteral("%1 is gone").arg(name));
    } else if (s.state == ReadState::following) {
        statusBar()->showMessage(
            QStringLiteral("Following %1: read at %2")
                .arg(name, QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    } else {
        setProgress(s.bytesRead, s.fileSize);
    }
    setNotice(notices.join(QLatin1Char('\n')));
    if (s.state != ReadState::reading && !export_) {
        progress_->hide();
    }
    updateActions();
    emit snapshotShown();
}

void ReportWindow::updateActions() {
    const bool records = shown_.has_value() && !export_;
    exportCsv_->setEnabled(records);
    exportJsonLines_->setEnabled(records);
    savePicture_->setEnabled(shown_.has_value());
}

void ReportWindow::exportRecords(ExportFormat format) {
    if (path_.isEmpty() || export_) {
        return;
    }
    const bool csv = format == ExportFormat::csv;
    const QFileInfo record(path_);
    const QString suggested =
        record.dir().filePath(record.completeBaseName() + (csv ? QStringLiteral("-posts.csv")
                                                               : QStringLiteral("-posts.jsonl")));
    const QString job = csv ? QStringLiteral("Save as CSV") : QStringLiteral("Save as JSON Lines");
    const QString output = dialogs_.saveFile(
        this, job, suggested,
        csv ? QStringLiteral("CSV (*.csv)") : QStringLiteral("JSON Lines (*.jsonl)"), nullptr);
    if (output.isEmpty()) {
        return;
    }
    ExportJob::Handlers handlers;
    handlers.progress = [this](std::uint64_t done, std::uint64_t size) { setProgress(done, size); };
    handlers.finished = [this, job, output](std::optional<ConversionCounts> counts,
                                            const QString& failure) {
        export_.reset();  // its thread has told all it will
        updateActions();
        progress_->hide();
        if (counts) {
            statusBar()->showMessage(QStringLiteral("Saved %1 to %2")
                                         .arg(plural(counts->records, "post", "posts"),
                                              QDir::toNativeSeparators(output)));
        }
        emit exportFinished(counts.has_value());
        if (!counts) {
            gui::showFailure(job, failure);
        }
    };
    setProgress(0, 1);
    export_ = std::make_unique<ExportJob>(path_.toStdString(), output.toStdString(), format,
                                          std::move(handlers));
    updateActions();
    statusBar()->showMessage(
        QStringLiteral("Saving %1\u2026").arg(QDir::toNativeSeparators(output)));
    progressTimer_->start();
}

void ReportWindow::saveChartPicture() {
    if (!shown_) {
        return;
    }
    const QFileInfo record(path_);
    QString chosen;
    QString output = dialogs_.saveFile(
        this, QStringLiteral("Save Chart"),
        record.dir().filePath(record.completeBaseName() + QStringLiteral("-chart.png")),
        QStringLiteral("PNG picture (*.png);;SVG drawing (*.svg)"), &chosen);
    if (output.isEmpty()) {
        return;
    }
    const QString suffix = QFileInfo(output).suffix().toLower();
    PictureFormat format = PictureFormat::png;
    if (suffix == QLatin1String("svg")) {
        format = PictureFormat::svg;
    } else if (suffix != QLatin1String("png")) {
        // No suffix of either kind: the filter chosen says which, and the name gets its suffix.
        format = chosen.contains(QLatin1String("svg")) ? PictureFormat::svg : PictureFormat::png;
        output += format == PictureFormat::svg ? QStringLiteral(".svg") : QStringLiteral(".png");
    }
    savePicture(*charts_, output, format);
    statusBar()->showMessage(
        QStringLiteral("Saved the chart to %1").arg(QDir::toNativeSeparators(output)));
}

QString ReportWindow::totalsText() const {
    QStringList parts;
    for (const Sentiment c : kSentiments) {
        parts << QStringLiteral("%1 %2").arg(classTitle(c),
                                             number(shown_ ? shown_->totals[indexOf(c)] : 0));
    }
    return parts.join(QStringLiteral(" | "));
}

QString ReportWindow::summaryText() const {
    return summary_->text();
}

QString ReportWindow::noticeText() const {
    return notice_->text();
}

bool ReportWindow::progressShown() const {
    return !progress_->isHidden();
}

void ReportWindow::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void ReportWindow::dropEvent(QDropEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.size() == 1 && urls.front().isLocalFile()) {
        event->acceptProposedAction();
        openRecordFile(urls.front().toLocalFile());
    }
}

}  // namespace report
