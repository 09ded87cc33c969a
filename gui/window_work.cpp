#include "gui/window_work.h"

#include <utility>

#include "textio/console.h"

namespace pelloran {

void onClicked(QAbstractButton* button, std::function<void()> work) {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [work = std::move(work)] { textio::runReported(work); });
}

}  // namespace pelloran
