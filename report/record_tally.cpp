// SPDX-License-Identifier: Apache-2.0
#include "report/record_tally.h"

#include <algorithm>

#include "report/hashtags.h"
#include "report/post_time.h"
#include "report/tweet_text.h"

namespace report {

void RecordTally::add(const StoredRecord& record) {
    ++records_;
    ++totals_[indexOf(record.sentiment)];
    if (const std::optional<std::int64_t> ms = postTimeMs(record.statusId)) {
        const std::int64_t utcSeconds = *ms / 1000;
        histogram_.add(clock_.wallSeconds(utcSeconds), record.sentiment);
    } else {
        ++timeUnknown_;
    }
    accounts_.add(record.user);
    // A '#' is written as itself or as the escape \u0023; a text with neither has no hashtag.
    if (record.rawText.find('#') != std::string_view::npos ||
        record.rawText.find("\\u0023") != std::string_view::npos) {
        text_.clear();
        appendTweetText(record.rawText, text_);
        // Each hashtag counts once a post, however often the post uses it.
        tags_.clear();
        forEachHashtag(text_, scratch_, [&](std::string_view tag) {
            if (std::find(tags_.begin(), tags_.end(), tag) == tags_.end()) {
                tags_.emplace_back(tag);
            }
        });
        for (const std::string& tag : tags_) {
            hashtags_.add(tag);
        }
    }
}

void RecordTally::fill(ReportSnapshot& snapshot) const {
    snapshot.records = records_;
    snapshot.totals = totals_;
    snapshot.timeUnknown = timeUnknown_;
    snapshot.bucketMinutes = histogram_.widthMinutes();
    snapshot.buckets = histogram_.buckets();
    snapshot.accounts = accounts_.top(kTopShown);
    snapshot.hashtags = hashtags_.top(kTopShown);
}

}  // namespace report
