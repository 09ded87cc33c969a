// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QApplication>
#include <memory>

#include "gui/gui_wake_up.h"

namespace gui {

// The GUI application. Every event passes through notify, so a failure that escapes work started
// from the window ends up here at the latest: it is reported on standard error and in a warning
// box, and the event loop goes on. Buttons run their work through onClicked (gui/window_work.h),
// which reports before the exception can unwind through Qt's frames; this is the last line behind
// it.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    ~Application() override;
    bool notify(QObject* receiver, QEvent* event) override;

  private:
    std::unique_ptr<GuiWakeUp> guiWakeUp_;  // serves postToGui
};

}  // namespace gui
