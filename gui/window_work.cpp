// SPDX-License-Identifier: Apache-2.0
#include "gui/window_work.h"

#include <utility>

#include "gui/failure_box.h"
#include "textio/console.h"

namespace gui {

void onClicked(QAbstractButton* button, QString job, std::function<void()> work) {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [job = std::move(job), work = std::move(work)] {
                         if (const auto report = textio::runReporting(work)) {
                             showFailure(job, QString::fromStdString(*report));
                         }
                     });
}

}  // namespace gui
