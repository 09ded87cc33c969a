// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

#include "app/seams.h"

namespace pelloran::test {

// Replaces the save dialog (and only it) in the seams for the life of the object: each call runs
// `answer` (which can look at the window while the "dialog" is open) and returns its result.
class SaveDialogStub {
  public:
    explicit SaveDialogStub(std::function<QString()> answer) : answer_(std::move(answer)) {
        Seams replaced = seams();
        replaced.saveDialog = [this](QWidget* parent) {
            ++calls_;
            lastParent_ = parent;
            return answer_();
        };
        swap_.emplace(std::move(replaced));
    }
    explicit SaveDialogStub(QString result)
        : SaveDialogStub([result = std::move(result)] { return result; }) {}
    SaveDialogStub(const SaveDialogStub&) = delete;
    SaveDialogStub& operator=(const SaveDialogStub&) = delete;

    int calls() const { return calls_; }
    QWidget* lastParent() const { return lastParent_; }

  private:
    std::function<QString()> answer_;
    int calls_ = 0;
    QWidget* lastParent_ = nullptr;
    std::optional<ScopedSeams> swap_;  // last, so that it is undone first
};

}  // namespace pelloran::test
