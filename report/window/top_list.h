// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QTreeWidget>
#include <vector>

#include "report/top_counts.h"

namespace report {

// The ten accounts or hashtags with most posts: a name column (each name after `prefix`, "@" or
// "#") and a count column. A count that may be too high (more names than are counted one by one)
// reads "≈ N", with the range it lies in as its tip.
class TopList : public QTreeWidget {
    Q_OBJECT
  public:
    TopList(const QString& nameHeader, const QString& countHeader, QString prefix,
            QWidget* parent = nullptr);
    void show(const std::vector<TopEntry>& entries);

  private:
    QString prefix_;
};

}  // namespace report
