// SPDX-License-Identifier: Apache-2.0
#pragma once

// The stream page's words for what a run over API v2 has read and what the project has read in
// its billing cycle, as the status line and the near-cap box say them.

#include <QString>
#include <optional>

#include "twitter/project_usage.h"
#include "twitter/read_tally.h"

namespace pelloran {

// One line, e.g. "API v2: 1,234 posts read in this run · the project has read 1,903,442 of
// 2,000,000 posts this cycle · 980 accounts read in this run · the cap resets on the 10th of the
// month or in 10 days", led by the near-cap warning when there is one. What the project's reading
// lacks is left out; without one, only the run's parts.
QString readingLine(const twitter::ReadCounts& run,
                    const std::optional<twitter::ProjectUsage>& project);

// With 90% of the cap or more read: "the project has read 93% of this cycle's 2,000,000 posts; at
// the cap the service refuses every request until it resets". Nothing otherwise, or when the
// reading lacks the usage or the cap.
std::optional<QString> nearCapWords(const twitter::ProjectUsage& project);

// The information box's message for nearCapWords, with where a spending limit is set.
QString nearCapNotice(const QString& nearCap);

}  // namespace pelloran
