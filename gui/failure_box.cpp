// SPDX-License-Identifier: Apache-2.0
#include "gui/failure_box.h"

#include <QMessageBox>
#include <utility>

#include "gui/dialog_parent.h"
#include "gui/gui_queue.h"

namespace gui {
namespace {

QMessageBox* warningBox(const QString& job, const QString& report) {
    auto* box = new QMessageBox(QMessageBox::Warning, job, report, QMessageBox::Ok, dialogParent());
    // A report names files and services, never markup of ours.
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::ApplicationModal);
    return box;
}

}  // namespace

void showFailure(const QString& job, const QString& report) {
    const std::unique_ptr<QMessageBox> box(warningBox(job, report));
    box->exec();
}

FailureBoxes::FailureBoxes(QString job) : state_(std::make_shared<State>()) {
    state_->job = std::move(job);
}

void FailureBoxes::post(std::string report) const {
    if (state_->busy.exchange(true)) {
        return;
    }
    postToGui([state = state_, report = std::move(report)] {
        // Shown without a nested event loop, so that the queue behind it goes on being served.
        QMessageBox* box = warningBox(state->job, QString::fromStdString(report));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // However it goes (dismissed, or taken down with the window), the kind is free again.
        QObject::connect(box, &QObject::destroyed, [state] { state->busy = false; });
        box->show();
    });
}

}  // namespace gui
