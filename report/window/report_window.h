// SPDX-License-Identifier: Apache-2.0
#pragma once

// pelloran-report's window: a record file's totals by class, its posts over time stacked by
// class and each class's share over time (Qt Charts), the top accounts and hashtags, followed
// live while a stream appends to the file. The file is read on the follower's thread
// (report/record_follower.h); what it finds reaches this window as queued work on the GUI
// thread, which owns every widget.

#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStackedWidget>
#include <QTimer>
#include <cstdint>
#include <memory>
#include <optional>

#include "report/record_follower.h"
#include "report/report_snapshot.h"
#include "report/window/export_job.h"
#include "report/window/report_dialogs.h"
#include "report/window/top_list.h"

namespace report {

class ReportWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit ReportWindow(ReportDialogs dialogs = ReportDialogs::standard(),
                          FollowTiming timing = {}, QWidget* parent = nullptr);
    ~ReportWindow() override;

    // Shows `path` from now on, read from its start and then followed.
    void openRecordFile(const QString& path);

    // The File menu's work: a record file to open; the records saved as CSV or JSON Lines; the
    // charts saved as a PNG picture or an SVG drawing.
    void chooseRecordFile();
    void exportRecords(ExportFormat format);
    void saveChartPicture();

    // What the window shows.
    QChart* postsChart() const { return postsChart_; }
    QChart* shareChart() const { return shareChart_; }
    QWidget* charts() const { return charts_; }
    const TopList* accounts() const { return accounts_; }
    const TopList* hashtags() const { return hashtags_; }
    QString totalsText() const;
    QString summaryText() const;
    QString noticeText() const;
    bool progressShown() const;
    // The last snapshot shown, if any.
    const std::optional<ReportSnapshot>& shown() const { return shown_; }

  signals:
    void snapshotShown();
    void exportFinished(bool saved);

  protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    class Bridge;

    void buildMenu();
    QWidget* buildTotalsRow();
    QWidget* buildCharts();
    QWidget* buildSide();

    void showSnapshot(std::uint64_t session, ReportSnapshot snapshot);
    void showProgress(std::uint64_t session, std::uint64_t done, std::uint64_t size);
    void showFailure(std::uint64_t session, const QString& report);
    void setNotice(const QString& text);
    void setProgress(std::uint64_t done, std::uint64_t size);
    void updateActions();

    ReportDialogs dialogs_;
    const FollowTiming timing_;
    QString path_;
    std::uint64_t session_ = 0;  // counts the files opened; work queued for an earlier one is
                                 // dropped
    std::optional<ReportSnapshot> shown_;

    QLabel* fileLabel_ = nullptr;
    std::array<QLabel*, kClasses> totals_{};
    QLabel* summary_ = nullptr;
    QLabel* notice_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* charts_ = nullptr;
    QChart* postsChart_ = nullptr;
    QChart* shareChart_ = nullptr;
    TopList* accounts_ = nullptr;
    TopList* hashtags_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QTimer* progressTimer_ = nullptr;
    QAction* exportCsv_ = nullptr;
    QAction* exportJsonLines_ = nullptr;
    QAction* savePicture_ = nullptr;

    std::unique_ptr<Bridge> bridge_;
    std::unique_ptr<RecordFollower> follower_;  // after bridge_: it goes first
    std::unique_ptr<ExportJob> export_;
};

}  // namespace report
