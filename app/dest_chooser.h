// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace pelloran {

// A page's destination row: the field `destText`, the names list `destName` and the button
// "Click to create a new file" that runs `getDest`. The dialog is seams().saveDialog; a failure
// is shown under the page's job title.
class DestChooser : public QWidget {
    Q_OBJECT
  public:
    enum class Variant {
        Editable,      // stream page: the field is enabled and editable
        DialogFilled,  // user page: the field is disabled except while getDest runs
    };
    DestChooser(Variant variant, QString job, QWidget* parent = nullptr);

    QLineEdit* destText() const { return destText_; }
    QPushButton* button() const { return button_; }
    const QStringList& destName() const { return destName_; }

    void getDest();

  private:
    Variant variant_;
    QLineEdit* destText_;
    QPushButton* button_;
    QStringList destName_;
};

}  // namespace pelloran
