#pragma once

#include <QApplication>

namespace pelloran {

// The GUI application. Every event passes through notify, so this is where a failure of work
// started from the window (a button, a dialog) ends up: it is reported on standard error and
// the event loop goes on, leaving the window usable.
class Application : public QApplication {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace pelloran
