// SPDX-License-Identifier: Apache-2.0
#pragma once

// What the program reaches outside itself and tests swap for fakes: where the service is, and
// the save-file dialog. One struct, swapped for a scope at a time.

#include <QString>
#include <QWidget>
#include <functional>
#include <utility>

#include "twitter/rest_client.h"
#include "twitter/stream.h"

namespace pelloran {

// The platform's save-file dialog, modal over `parent`; returns the chosen path or "" when
// cancelled.
using SaveDialog = std::function<QString(QWidget* parent)>;

struct Seams {
    twitter::StreamOptions stream;  // every stream the stream page opens
    twitter::RestOptions rest;      // the timeline export's request client
    SaveDialog saveDialog;          // both pages' destination choosers

    // The service's own addresses and the platform's dialog.
    static Seams real();
};

// The seams in use. GUI thread only.
Seams& seams();

// Puts `replacement` in place for its lifetime and restores what was there before.
class ScopedSeams {
  public:
    explicit ScopedSeams(Seams replacement)
        : saved_(std::exchange(seams(), std::move(replacement))) {}
    ~ScopedSeams() { seams() = std::move(saved_); }
    ScopedSeams(const ScopedSeams&) = delete;
    ScopedSeams& operator=(const ScopedSeams&) = delete;

  private:
    Seams saved_;
};

}  // namespace pelloran
