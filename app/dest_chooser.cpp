// SPDX-License-Identifier: Apache-2.0
#include "app/dest_chooser.h"

#include <QHBoxLayout>
#include <utility>

#include "app/seams.h"
#include "app/state.h"
#include "gui/char_size.h"
#include "gui/colours.h"
#include "gui/dialog_parent.h"
#include "gui/window_work.h"

namespace pelloran {

DestChooser::DestChooser(Variant variant, QString job, QWidget* parent)
    : QWidget(parent)
    , variant_(variant)
    , destText_(new QLineEdit(this))
    , button_(new QPushButton(QStringLiteral("Click to create a new file"), this)) {
    gui::setSizeInCharacters(*destText_, 50, 1);
    gui::setFieldColour(*destText_, gui::yellow);
    destText_->setAlignment(Qt::AlignCenter);
    if (variant_ == Variant::DialogFilled) {
        destText_->setEnabled(false);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 0, 0);
    row->addWidget(destText_, 0, Qt::AlignVCenter);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    gui::onClicked(button_, std::move(job), [this] { getDest(); });
}

void DestChooser::getDest() {
    if (variant_ == Variant::DialogFilled) {
        destText_->setEnabled(true);
    }
    destText_->clear();
    destName_.clear();
    QWidget* over = gui::dialogParent() != nullptr ? gui::dialogParent() : window();
    const QString result = seams().saveDialog(over);
    filename.set(result.toStdString());
    destName_.append(result);
    // The field was cleared above, so the name inserted at its start is all it holds.
    destText_->setText(destName_.first());
    if (variant_ == Variant::DialogFilled) {
        destText_->setEnabled(false);
    }
}

}  // namespace pelloran
