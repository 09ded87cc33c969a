// SPDX-License-Identifier: Apache-2.0
// The small pieces the pages build on: the progress bar, display texts and the GUI queue.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "gui/display_text.h"
#include "gui/gui_queue.h"
#include "gui/progress_bar.h"

namespace gui {
namespace {

TEST(ProgressBar, KeepsTheValueSetAndShowsAFullBarAbove100) {
    ProgressBar bar;
    bar.set(42);
    EXPECT_EQ(bar.get(), 42);
    EXPECT_EQ(bar.value(), 42);

    bar.set(250);
    EXPECT_EQ(bar.get(), 250);
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_EQ(bar.maximum(), 100);

    bar.reset();
    EXPECT_EQ(bar.get(), 0);
    EXPECT_EQ(bar.value(), 0);
}

// Counts the paints a widget gets and keeps what it showed at the last one.
class Paints : public QObject {
  public:
    explicit Paints(QWidget* widget, std::function<QString()> shown) : shown_(std::move(shown)) {
        widget->installEventFilter(this);
    }
    int count() const { return count_; }
    const QString& lastShown() const { return lastShown_; }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++count_;
            lastShown_ = shown_();
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<QString()> shown_;
    int count_ = 0;
    QString lastShown_;
};

// Setting the bar or a display text repaints nothing there and then (QProgressBar::setValue
// alone would): the event loop paints later, showing the last value set.
TEST(Repaint, TheBarAndADisplayTextPaintOnlyFromTheEventLoop) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* bar = new ProgressBar(&window);
    auto* label = new QLabel(&window);
    layout->addWidget(bar);
    layout->addWidget(label);
    DisplayText text;
    text.bind(label);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();
    const Paints barPaints(bar, [bar] { return QString::number(bar->value()); });
    const Paints labelPaints(label, [label] { return label->text(); });

    for (int i = 1; i <= 100; ++i) {
        bar->set(i);
        text.set(QString::number(i));
    }
    EXPECT_EQ(barPaints.count(), 0);
    EXPECT_EQ(labelPaints.count(), 0);
    EXPECT_EQ(bar->value(), 100);  // a reader sees the value at once

    QDeadlineTimer deadline(10000);
    while ((barPaints.count() == 0 || labelPaints.count() == 0) && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(barPaints.lastShown(), "100");
    EXPECT_EQ(labelPaints.lastShown(), "100");
}

TEST(DisplayText, LabelsFollowTheValueAndADestroyedLabelIsForgotten) {
    DisplayText text;
    text.set("before");
    QLabel shown;
    text.bind(&shown);
    EXPECT_EQ(shown.text(), "before");
    {
        QLabel gone;
        text.bind(&gone);
    }
    text.set("after");
    EXPECT_EQ(shown.text(), "after");
    EXPECT_EQ(text.get(), "after");

    text.clear();
    text.set("unbound");
    EXPECT_EQ(shown.text(), "after");
    EXPECT_EQ(text.get(), "unbound");
}

// Work posted from another thread runs on the GUI thread, all of it, in the order it was posted.
TEST(GuiQueue, RunsWorkFromAnotherThreadOnTheGuiThreadInOrder) {
    constexpr int count = 500;
    std::vector<int> seen;
    bool allOnGuiThread = true;
    QThread* const gui = QThread::currentThread();

    std::thread producer([&] {
        for (int i = 0; i < count; ++i) {
            postToGui([&seen, &allOnGuiThread, gui, i] {
                allOnGuiThread = allOnGuiThread && QThread::currentThread() == gui;
                seen.push_back(i);
            });
        }
    });
    QDeadlineTimer deadline(10000);
    while (seen.size() < static_cast<size_t>(count) && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    producer.join();
    drainGuiQueue();

    ASSERT_EQ(seen.size(), static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        ASSERT_EQ(seen[static_cast<size_t>(i)], i);
    }
    EXPECT_TRUE(allOnGuiThread);
}

}  // namespace
}  // namespace gui
