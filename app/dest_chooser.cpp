#include "app/dest_chooser.h"

#include <QFileDialog>
#include <QHBoxLayout>

#include "app/char_size.h"
#include "app/colours.h"
#include "app/main_window.h"
#include "app/state.h"
#include "app/window_work.h"

namespace pelloran {

SaveDialog& saveDialog() {
    // Default title, no directory, file or filter; the dialog itself asks before an existing
    // name is taken (QFileDialog's default), and creates no file.
    static SaveDialog dialog = [](QWidget* parent) { return QFileDialog::getSaveFileName(parent); };
    return dialog;
}

DestChooser::DestChooser(Variant variant, QWidget* parent)
    : QWidget(parent)
    , variant_(variant)
    , destText_(new QLineEdit(this))
    , button_(new QPushButton(QStringLiteral("Click to create a new file"), this)) {
    setSizeInCharacters(*destText_, 50, 1);
    setFieldColour(*destText_, yellow);
    destText_->setAlignment(Qt::AlignCenter);
    if (variant_ == Variant::DialogFilled) {
        destText_->setEnabled(false);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 0, 0);
    row->addWidget(destText_, 0, Qt::AlignVCenter);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    onClicked(button_, [this] { getDest(); });
}

void DestChooser::getDest() {
    if (variant_ == Variant::DialogFilled) {
        destText_->setEnabled(true);
    }
    destText_->clear();
    destName_.clear();
    QWidget* over = mainWindow() != nullptr ? mainWindow() : window();
    const QString result = saveDialog()(over);
    filename.set(result.toStdString());
    destName_.append(result);
    destText_->setText(destName_.first() + destText_->text());
    if (variant_ == Variant::DialogFilled) {
        destText_->setEnabled(false);
    }
}

}  // namespace pelloran
