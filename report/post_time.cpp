// SPDX-License-Identifier: Apache-2.0
#include "report/post_time.h"

namespace report {
namespace {

// The proleptic Gregorian date of a day since 1970-01-01 (Howard Hinnant's civil_from_days).
struct Date {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Date dateOf(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned shifted = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    const unsigned month = shifted < 10 ? shifted + 3 : shifted - 9;
    return {static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Writes `value` as `width` decimal digits, leading zeros included, ending just before `end`.
void putDigits(std::uint64_t value, int width, char* end) {
    for (int i = 1; i <= width; ++i) {
        *(end - i) = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0) ? 1 : 0);
}

}  // namespace

std::optional<std::int64_t> postTimeMs(std::string_view statusId) {
    std::uint64_t id = 0;
    for (const char c : statusId) {
        if (c < '0' || c > '9' || __builtin_mul_overflow(id, 10u, &id) ||
            __builtin_add_overflow(id, static_cast<unsigned>(c - '0'), &id)) {
            return std::nullopt;
        }
    }
    if (statusId.empty() || id <= kLastIdWithoutTime) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(id >> 22) + kIdEpochMs;
}

void IsoUtcWriter::append(std::int64_t ms, std::string& out) {
    const std::int64_t days = floorDiv(ms, 86'400'000);
    const auto inDay = static_cast<std::uint64_t>(ms - days * 86'400'000);
    char* text = text_;
    if (days != day_) {
        const Date date = dateOf(days);
        putDigits(static_cast<std::uint64_t>(date.year), 4, text + 4);
        putDigits(date.month, 2, text + 7);
        putDigits(date.day, 2, text + 10);
        day_ = days;
    }
    putDigits(inDay / 3'600'000, 2, text + 13);
    putDigits(inDay / 60'000 % 60, 2, text + 16);
    putDigits(inDay / 1000 % 60, 2, text + 19);
    putDigits(inDay % 1000, 3, text + 23);
    out.append(text, sizeof text_ - 1);
}

void appendIsoUtc(std::int64_t ms, std::string& out) {
    IsoUtcWriter().append(ms, out);
}

}  // namespace report
