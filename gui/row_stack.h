// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QLayout>
#include <QList>

namespace gui {

// Lays its items out from the top down across the full width, each at its own height; the items
// added with `expand` then share whatever height is left over equally (not in proportion, and
// not evening their heights out, as QBoxLayout's stretch does). Both pages stack their heading,
// rows and labels with it.
class RowStack : public QLayout {
  public:
    explicit RowStack(QWidget* parent) : QLayout(parent) {}
    ~RowStack() override;

    void addWidget(QWidget* widget, bool expand, Qt::Alignment alignment = {});
    void addSpacing(int height);

    void addItem(QLayoutItem* item) override;  // not expanding
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(items_.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

  private:
    struct Item {
        QLayoutItem* item;  // owned, as QLayout's items are
        bool expand;
    };
    QList<Item> items_;
};

}  // namespace gui
