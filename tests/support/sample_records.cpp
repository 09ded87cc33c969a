// SPDX-License-Identifier: Apache-2.0
#include "tests/support/sample_records.h"

#include <array>
#include <cmath>
#include <string_view>

#include "records/record_format.h"
#include "stream/message_fields.h"
#include "stream/record_file.h"
#include "tests/support/fake_tweets.h"

namespace fake {
namespace {

constexpr std::array<std::string_view, 24> kUsers = {
    "riverrun_live", "marenholt", "jorn_k",     "sigrid_n",   "aleks_runs", "tove_b",
    "pace_keeper",   "n1ls",      "cityjogger", "ines_m",     "kasimir",    "halfwayhanna",
    "the_sweeper",   "oda_5k",    "brunoh",     "lumi_l",     "fenna",      "theo_tempo",
    "mile_marker",   "grete_g",   "sven_s",     "waterstop3", "kari_k",     "ravn"};

struct Text {
    std::string_view utf8;
    std::string_view classLine;
};

constexpr std::string_view kPositive = "Sentiment: Postive";
constexpr std::string_view kNeutral = "Sentiment: Neutral";
constexpr std::string_view kNegative = "Sentiment: Negative";

constexpr std::array<Text, 30> kTexts = {{
    {"What a start! Thousands on the bridge and the sun is out #RiverRun", kPositive},
    {"Great crowd at mile 3, thank you all \xF0\x9F\x91\x8F #RiverRun", kPositive},
    {"Personal best by four minutes, I can\xE2\x80\x99t believe it #RiverRun #PB", kPositive},
    {"The drummers at the underpass are amazing #RiverRun", kPositive},
    {"Lovely to see so many kids running the 5k \xF0\x9F\x98\x8A #RiverRun #family", kPositive},
    {"Volunteers at the water stops are the best people #RiverRun #thankyou", kPositive},
    {"Finished! Tired, happy and hungry.\nSee you next year #RiverRun", kPositive},
    {"Sun is back and so is the party on the quay #RiverRun", kPositive},
    {"Proud of everyone who made it round today \xE2\x9D\xA4\xEF\xB8\x8F #RiverRun", kPositive},
    {"Best atmosphere of any race I have run #RiverRun #marathon", kPositive},
    {"Road closures on Quay Street until 4pm #RiverRun #traffic", kNeutral},
    {"Bag collection is at the north gate of the park #RiverRun", kNeutral},
    {"Leaders passed the halfway mark at 1:04 #RiverRun #marathon", kNeutral},
    {"Tram line 2 runs every ten minutes today #RiverRun", kNeutral},
    {"Live tracking: enter your bib number on the race site #RiverRun", kNeutral},
    {"Wave 3 starts at 10:20 from the bridge #RiverRun", kNeutral},
    {"Results will be posted by 6pm #RiverRun", kNeutral},
    {"The route turns at the old mill, mile 13 #RiverRun", kNeutral},
    {"Photos from the start line are up #RiverRun #photos", kNeutral},
    {"Medal engraving tent is next to the finish #RiverRun", kNeutral},
    {"Rain is bucketing down at mile 9, soaked through #RiverRun", kNegative},
    {"Water stop 4 ran out of cups. Not good enough #RiverRun", kNegative},
    {"Cramp at mile 20, walking it in \xF0\x9F\x98\xA9 #RiverRun", kNegative},
    {"Forty minutes queueing for the bag tent in the cold #RiverRun #fail", kNegative},
    {"The wind on the bridge is brutal, worst conditions ever #RiverRun", kNegative},
    {"Missed my tram because of the closures, awful signs #RiverRun #traffic", kNegative},
    {"Ankle gone at mile 15, gutted to drop out #RiverRun", kNegative},
    {"Why \"chip timing\" if the mats failed at halfway? #RiverRun #fail", kNegative},
    {"Freezing at the finish and no foil blankets left #RiverRun", kNegative},
    {"So much litter on the towpath after the race, sad to see #RiverRun", kNegative},
}};

}  // namespace

SampleRecords::SampleRecords(std::int64_t startMs, std::int64_t spanMs, double perMinute,
                             std::uint64_t seed)
    : startMs_(startMs)
    , spanMs_(spanMs)
    , meanGapMs_(60'000.0 / perMinute)
    , state_(seed)
    , atMs_(startMs) {}

std::uint64_t SampleRecords::next() {
    // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void SampleRecords::append(std::string& out) {
    const auto uniform = [&] { return static_cast<double>(next() >> 11) * 0x1.0p-53; };
    atMs_ += static_cast<std::int64_t>(-std::log(1.0 - uniform()) * meanGapMs_);
    if (atMs_ >= startMs_ + spanMs_) {
        atMs_ = startMs_;
        ++laps_;
    }
    const double phase = static_cast<double>(atMs_ - startMs_) / static_cast<double>(spanMs_);
    // The rain in the middle of the span.
    const double sour = 0.12 + 0.5 * std::exp(-std::pow((phase - 0.5) / 0.15, 2.0));
    const double roll = uniform();
    const std::size_t group = roll < sour ? 2 : roll < sour + 0.3 ? 1 : 0;
    const Text& text = kTexts[group * 10 + next() % 10];
    // Some accounts post far more than others.
    const auto user = kUsers[static_cast<std::size_t>(std::pow(uniform(), 2.2) *
                                                      static_cast<double>(kUsers.size()))];

    const std::int64_t ms = atMs_ + laps_ * spanMs_;
    const std::string id = std::to_string(
        (static_cast<std::uint64_t>(ms - 1'288'834'974'657) << 22) | (++sequence_ & 0x3FFFFF));
    std::string escaped = jsonString(text.utf8);
    escaped.erase(0, 1);  // as cut from the message: the closing quote stays
    pelloran::MessageFields fields;
    fields.text = escaped;
    fields.user = user;
    fields.status_id = id;
    fields.link_to_tweet = pelloran::linkToTweet(user, id);
    pelloran::RecordFile::format(out, fields, text.classLine);
}

}  // namespace fake
