// SPDX-License-Identifier: Apache-2.0
#include "report/tail_judgement.h"

#include <algorithm>
#include <string>

#include "records/record_format.h"
#include "records/torn_record.h"

namespace report {
namespace {

// How many bytes at the end of `end` belong to its last record, once `completion` has made that
// record whole: its six lines are then the last six of the text.
std::size_t lastRecordBytes(std::string_view end, const std::string& completion) {
    const std::string whole = std::string(end) + completion;
    std::size_t start = whole.size();
    for (std::size_t lineEnds = 0; lineEnds <= pelloran::kRecordLines; ++lineEnds) {
        const std::size_t lf = start == 0 ? std::string::npos : whole.rfind('\n', start - 1);
        if (lf == std::string::npos) {
            start = 0;
            break;
        }
        start = lf;
    }
    if (start > 0) {
        ++start;  // just after the line end of the record before
    }
    return end.size() - std::min(start, end.size());
}

}  // namespace

TailJudgement judgeTail(std::string_view end, bool fromFileStart) {
    const pelloran::RecordEndVerdict verdict = pelloran::judgeRecordEnd(end, fromFileStart);
    switch (verdict.mend) {
        case pelloran::RecordEndVerdict::Mend::Keep:
            break;
        case pelloran::RecordEndVerdict::Mend::Complete:
            // Its username, tweet, link and class word are all there: the report counts it.
            return {TailFate::completed, lastRecordBytes(end, verdict.completion)};
        case pelloran::RecordEndVerdict::Mend::Cut:
            return {TailFate::cut, verdict.cut};
    }
    return {};
}

}  // namespace report
