// SPDX-License-Identifier: Apache-2.0
#include "report/tail_judgement.h"

#include <algorithm>
#include <string>

#include "records/record_format.h"
#include "records/torn_record.h"

namespace report {
namespace {

// Whether `tail` (the start of a record, fewer than six lines) is a whole record once the line
// ends it lacks are added, with the line end its own lines use. Asked of the torn-record
// judgement itself: a whole record is what makes the start of another one after it "torn".
bool lacksOnlyLineEnds(std::string_view tail) {
    const std::string_view eol = tail.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string whole(tail);
    if (whole.ends_with('\r')) {
        whole += '\n';
    }
    const auto lines = static_cast<std::size_t>(std::count(whole.begin(), whole.end(), '\n'));
    const std::size_t missing = pelloran::kRecordLines - std::min(lines, pelloran::kRecordLines);
    for (std::size_t i = 0; i < missing; ++i) {
        whole += eol;
    }
    whole += pelloran::kUserLabel;
    return pelloran::tornRecordLength(whole, true) == pelloran::kUserLabel.size();
}

}  // namespace

TailJudgement judgeTail(std::string_view end, bool fromFileStart) {
    const std::size_t torn = pelloran::tornRecordLength(end, fromFileStart);
    if (torn == 0) {
        return {};
    }
    // The stream's mend cuts such a tail whole today; its username, tweet, link and class word
    // are all there, so the report counts it.
    const TailFate fate =
        lacksOnlyLineEnds(end.substr(end.size() - torn)) ? TailFate::completed : TailFate::cut;
    return {fate, torn};
}

}  // namespace report
