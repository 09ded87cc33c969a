// SPDX-License-Identifier: Apache-2.0
#include "report/record_reader.h"

#include <utility>

#include "records/record_format.h"
#include "records/torn_record.h"
#include "report/byte_scan.h"
#include "report/tail_judgement.h"

namespace report {
namespace {

using pelloran::kLinkBase;
using pelloran::kLinkLabel;
using pelloran::kTweetLabel;
using pelloran::kUserLabel;

constexpr std::string_view kStatusPath = "/status/";

bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return !text.empty();
}

// Whether `link` (after its label) is kLinkBase + user + "/status/" + a decimal id.
bool linkOf(std::string_view link, std::string_view user) {
    if (!link.starts_with(kLinkBase)) {
        return false;
    }
    link.remove_prefix(kLinkBase.size());
    if (!link.starts_with(user)) {
        return false;
    }
    link.remove_prefix(user.size());
    return link.starts_with(kStatusPath) && allDigits(link.substr(kStatusPath.size()));
}

}  // namespace

RecordReader::RecordReader(Sink sink) : sink_(std::move(sink)) {}

void RecordReader::rememberEnd(std::string_view bytes) {
    constexpr std::size_t kWindow = pelloran::kTornRecordWindow;
    if (bytes.size() >= kWindow) {
        end_.assign(bytes.substr(bytes.size() - kWindow));
        return;
    }
    if (end_.size() + bytes.size() > 2 * kWindow) {
        end_.erase(0, end_.size() + bytes.size() - kWindow);
    }
    end_.append(bytes);
}

void RecordReader::appendPartial(std::string_view piece) {
    if (partialOverlong_) {
        return;
    }
    if (partial_.size() + piece.size() > kLongestLine + 1) {  // + 1: its CR
        partialOverlong_ = true;
        std::string().swap(partial_);
        return;
    }
    partial_.append(piece);
}

void RecordReader::feed(std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    endSkipped_ = 0;
    endTorn_ = 0;
    rememberEnd(bytes);
    std::size_t lineStart = 0;
    bool continuing = !partial_.empty() || partialOverlong_;  // the last piece ended in a line
    scan::forEachLineFeed(bytes, [&](std::size_t lf) {
        if (continuing) {
            appendPartial(bytes.substr(0, lf));
            takeLine(partial_, partialStart_, true);
            partial_.clear();
            partialOverlong_ = false;
            continuing = false;
        } else {
            takeLine(bytes.substr(lineStart, lf - lineStart), fed_ + lineStart, false);
        }
        lineStart = lf + 1;
    });
    if (lineStart < bytes.size()) {
        if (!continuing) {
            partialStart_ = fed_ + lineStart;
        }
        appendPartial(bytes.substr(lineStart));
    }
    fed_ += bytes.size();
    keepHeldLines();
}

void RecordReader::takeLine(std::string_view line, std::uint64_t start, bool fromPartial) {
    const bool overlong = (fromPartial && partialOverlong_) || line.size() > kLongestLine + 1;
    if (line.ends_with('\r')) {
        line.remove_suffix(1);
    }
    if (!owedClassLine_.empty()) {
        // The class line of a record counted at endOfData, ended now.
        const bool same = !overlong && line == owedClassLine_;
        owedClassLine_ = {};
        if (same) {
            emptiesOwed_ = 2;
        } else {
            ++skipped_;
        }
        return;
    }
    for (;;) {
        if (heldCount_ == 0) {
            if (!overlong && line.starts_with(kUserLabel) && line.size() > kUserLabel.size()) {
                recordStart_ = start;
                emptiesOwed_ = 0;
                hold(0, line.substr(kUserLabel.size()), fromPartial);
                return;
            }
            if (!overlong && line.empty() && emptiesOwed_ > 0) {
                --emptiesOwed_;
                return;
            }
            ++skipped_;
            emptiesOwed_ = 0;
            return;
        }
        if (!overlong && matches(line, fromPartial)) {
            return;
        }
        // The line breaks off the record begun, whose lines were then no record; it may begin
        // the next one.
        skipped_ += heldCount_;
        heldCount_ = 0;
    }
}

bool RecordReader::matches(std::string_view line, bool fromPartial) {
    switch (heldCount_) {
        case 1:
            if (!line.starts_with(kTweetLabel)) {
                return false;
            }
            hold(1, line.substr(kTweetLabel.size()), fromPartial);
            return true;
        case 2:
            if (!line.starts_with(kLinkLabel) ||
                !linkOf(line.substr(kLinkLabel.size()), held_[0].text)) {
                return false;
            }
            hold(2, line.substr(kLinkLabel.size()), fromPartial);
            return true;
        default:
            for (const Sentiment s : kSentiments) {
                if (line == pelloran::kClassLines[indexOf(s)]) {
                    handOver(s);
                    return true;
                }
            }
            return false;
    }
}

void RecordReader::hold(std::size_t index, std::string_view text, bool fromPartial) {
    Held& held = held_[index];
    if (fromPartial) {
        // The line's bytes move over to the record; partial_ is emptied after the line.
        const auto offset = static_cast<std::size_t>(text.data() - partial_.data());
        held.owned.swap(partial_);
        held.text = std::string_view(held.owned).substr(offset, text.size());
        held.inPiece = false;
    } else {
        held.text = text;
        held.inPiece = true;
    }
    heldCount_ = index + 1;
}

void RecordReader::handOver(Sentiment sentiment) {
    const std::string_view link = held_[2].text;
    const StoredRecord record{held_[0].text, held_[1].text, link, link.substr(link.rfind('/') + 1),
                              sentiment};
    heldCount_ = 0;
    emptiesOwed_ = 2;
    ++records_;
    sink_(record);
}

void RecordReader::keepHeldLines() {
    for (std::size_t i = 0; i < heldCount_; ++i) {
        Held& held = held_[i];
        if (held.inPiece) {
            held.owned.assign(held.text);
            held.text = held.owned;
            held.inPiece = false;
        }
    }
}

void RecordReader::endOfData() {
    endSkipped_ = 0;
    endTorn_ = 0;
    const bool partialLine = !partial_.empty() || partialOverlong_;
    if (!owedClassLine_.empty() || (heldCount_ == 0 && !partialLine)) {
        return;
    }
    if (heldCount_ == 0 && emptiesOwed_ > 0 && partial_ == "\r") {
        return;  // an empty line of the last record, its LF still to come
    }
    const std::uint64_t tailStart = heldCount_ > 0 ? recordStart_ : partialStart_;
    const std::uint64_t tailBytes = fed_ - tailStart;
    const std::string_view end = std::string_view(end_).substr(
        end_.size() - std::min(end_.size(), pelloran::kTornRecordWindow));
    const TailJudgement judged = judgeTail(end, fed_ == end.size());
    if (judged.fate != TailFate::kept && judged.bytes == tailBytes) {
        std::string_view line = partial_;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (judged.fate == TailFate::completed && heldCount_ == 3 && !partialOverlong_) {
            for (const Sentiment s : kSentiments) {
                if (line == pelloran::kClassLines[indexOf(s)]) {
                    owedClassLine_ = pelloran::kClassLines[indexOf(s)];
                    handOver(s);
                    emptiesOwed_ = 0;
                    return;
                }
            }
        }
        endTorn_ = tailBytes;
        return;
    }
    endSkipped_ = heldCount_ + (partialLine ? 1 : 0);
}

}  // namespace report
