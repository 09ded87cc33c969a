// SPDX-License-Identifier: Apache-2.0
#include "gui/row_stack.h"

#include <QSpacerItem>
#include <QWidgetItem>
#include <algorithm>

namespace gui {

RowStack::~RowStack() {
    // Named, not dispatched: in a destructor only this class's own takeAt can run.
    while (QLayoutItem* item = RowStack::takeAt(0))
        delete item;
}

void RowStack::addWidget(QWidget* widget, bool expand, Qt::Alignment alignment) {
    addChildWidget(widget);
    auto* item = new QWidgetItem(widget);
    item->setAlignment(alignment);
    items_.append({item, expand});
    invalidate();
}

void RowStack::addSpacing(int height) {
    items_.append({new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Fixed), false});
    invalidate();
}

void RowStack::addItem(QLayoutItem* item) {
    items_.append({item, false});
    invalidate();
}

QLayoutItem* RowStack::itemAt(int index) const {
    return index >= 0 && index < items_.size() ? items_[index].item : nullptr;
}

QLayoutItem* RowStack::takeAt(int index) {
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index).item;
    invalidate();
    return item;
}

QSize RowStack::sizeHint() const {
    QSize size;
    for (const Item& i : items_) {
        const QSize hint = i.item->sizeHint();
        size = QSize(std::max(size.width(), hint.width()), size.height() + hint.height());
    }
    return size;
}

QSize RowStack::minimumSize() const {
    QSize size;
    for (const Item& i : items_) {
        const QSize min = i.item->minimumSize();
        size = QSize(std::max(size.width(), min.width()), size.height() + min.height());
    }
    return size;
}

void RowStack::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    int used = 0;
    int expanding = 0;
    for (const Item& i : items_) {
        used += i.item->sizeHint().height();
        expanding += i.expand ? 1 : 0;
    }
    const int spare = std::max(0, rect.height() - used);
    int y = rect.top();
    int shared = 0;
    for (const Item& i : items_) {
        int height = i.item->sizeHint().height();
        if (i.expand) {
            // Equal shares; the pixels that do not divide go to the first rows, one each.
            const int share = spare / expanding + (shared < spare % expanding ? 1 : 0);
            ++shared;
            height += share;
        }
        i.item->setGeometry(QRect(rect.left(), y, rect.width(), height));
        y += height;
    }
}

}  // namespace gui
