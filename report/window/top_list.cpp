// SPDX-License-Identifier: Apache-2.0
#include "report/window/top_list.h"

#include <QHeaderView>
#include <QLocale>

namespace report {

TopList::TopList(const QString& nameHeader, const QString& countHeader, QString prefix,
                 QWidget* parent)
    : QTreeWidget(parent), prefix_(std::move(prefix)) {
    setColumnCount(2);
    setHeaderLabels({nameHeader, countHeader});
    setRootIsDecorated(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setFocusPolicy(Qt::NoFocus);
    setUniformRowHeights(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::Stretch);
    header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
}

void TopList::show(const std::vector<TopEntry>& entries) {
    clear();
    const QLocale locale;
    for (const TopEntry& e : entries) {
        auto* item = new QTreeWidgetItem(this);
        item->setText(
            0, prefix_ + QString::fromUtf8(e.name.data(), static_cast<qsizetype>(e.name.size())));
        const QString count = locale.toString(static_cast<qulonglong>(e.count));
        if (e.overstated == 0) {
            item->setText(1, count);
        } else {
            item->setText(1, QStringLiteral("\u2248 ") + count);
            item->setToolTip(
                1,
                QStringLiteral("Between %1 and %2: the file names more than are counted one by "
                               "one, so this count may be too high")
                    .arg(locale.toString(static_cast<qulonglong>(e.count - e.overstated)), count));
        }
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    }
}

}  // namespace report
