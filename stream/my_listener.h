#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "twitter/stream.h"

namespace pelloran {

// The listener of every stream the program opens: stores each message that carries a post as a
// record, counts it by sentiment and shows it on the stream page.
class MyListener : public twitter::StreamListener {
  public:
    // The polarity of a tweet text, in [-1, 1].
    using Scorer = std::function<double(std::string_view text)>;

    MyListener();  // scores with the process's analyser
    explicit MyListener(Scorer scorer);

    // Answers true once the message is stored and shown; on any failure writes
    // "Error on_data: <why>" and answers nothing.
    std::optional<bool> on_data(std::string_view raw) override;

    // The process's analyser, as a scorer.
    static Scorer analyserScorer();

    struct WindowChanges;  // what one message changes in the window

  private:
    static void showLater(WindowChanges changes);
    void handle(std::string_view raw, WindowChanges& changes) const;

    Scorer scorer_;
};

}  // namespace pelloran
