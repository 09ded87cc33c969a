#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

#include "app/dest_chooser.h"

namespace pelloran::test {

// Replaces the save dialog for the life of the object: each call runs `answer` (which can look
// at the window while the "dialog" is open) and returns its result. Restores the real one after.
class SaveDialogStub {
  public:
    explicit SaveDialogStub(std::function<QString()> answer)
        : previous_(std::exchange(saveDialog(),
                                  [this](QWidget* parent) {
                                      ++calls_;
                                      lastParent_ = parent;
                                      return answer_();
                                  }))
        , answer_(std::move(answer)) {}
    explicit SaveDialogStub(QString result)
        : SaveDialogStub([result = std::move(result)] { return result; }) {}
    ~SaveDialogStub() { saveDialog() = std::move(previous_); }
    SaveDialogStub(const SaveDialogStub&) = delete;
    SaveDialogStub& operator=(const SaveDialogStub&) = delete;

    int calls() const { return calls_; }
    QWidget* lastParent() const { return lastParent_; }

  private:
    SaveDialog previous_;
    std::function<QString()> answer_;
    int calls_ = 0;
    QWidget* lastParent_ = nullptr;
};

}  // namespace pelloran::test
