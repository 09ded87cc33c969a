// SPDX-License-Identifier: Apache-2.0
// How a finished stream connection is judged: one row per way a connection can end.

#include <gtest/gtest.h>

#include "twitter/connection/stream_connection.h"

namespace twitter {
namespace {

using Kind = ConnectionOutcome::Kind;
using namespace std::chrono_literals;

struct OutcomeCase {
    std::string name;
    ConnectionEnd end;
    Kind kind;
    std::string what;
};

void PrintTo(const OutcomeCase& c, std::ostream* os) {
    *os << c.name;
}

ConnectionEnd ended(long status, std::string body = {}, std::string statusLine = {}) {
    ConnectionEnd e;
    e.status = status;
    e.errorBody = std::move(body);
    e.statusLine = std::move(statusLine);
    return e;
}

std::vector<OutcomeCase> outcomeCases() {
    ConnectionEnd stalledAfter200 = ended(200);
    stalledAfter200.stalled = true;
    stalledAfter200.stallTimeout = 90s;
    ConnectionEnd brokenAfter200 = ended(200);
    brokenAfter200.transferFailed = true;
    brokenAfter200.errorDetail = "Connection reset by peer";
    ConnectionEnd refused = ended(0);
    refused.transferFailed = true;
    refused.errorDetail = "Failed to connect to 127.0.0.1 port 9: Connection refused";
    ConnectionEnd silent = ended(0);
    silent.stalled = true;
    silent.stallTimeout = 1500ms;
    ConnectionEnd oversized = ended(200);
    oversized.oversized = true;
    return {
        {"CleanEnd", ended(200), Kind::Dropped, "the connection dropped: the service ended it"},
        {"StallAfterTheAnswer", stalledAfter200, Kind::Dropped,
         "the connection dropped: no data for 90 s"},
        {"ResetAfterTheAnswer", brokenAfter200, Kind::Dropped,
         "the connection dropped: Connection reset by peer"},
        {"NoConnection", refused, Kind::NetworkError,
         "no answer from the service: Failed to connect to 127.0.0.1 port 9: Connection refused"},
        {"StallBeforeTheStatusLine", silent, Kind::NetworkError,
         "no answer from the service: no data for 1.50 s"},
        {"OversizedMessage", oversized, Kind::NetworkError,
         "a message ran past 16 MB without a line end; the connection was dropped"},
        {"PlainTextBody", ended(420, "Exceeded connect limit\r\n"), Kind::HttpError,
         "the service answered HTTP 420: Exceeded connect limit"},
        {"EmptyBodyTakesTheReasonPhrase", ended(503, "", "HTTP/1.1 503 Service Unavailable"),
         Kind::HttpError, "the service answered HTTP 503 Service Unavailable"},
        {"RateLimited", ended(429, "{\"errors\":[{\"code\":88}]}"), Kind::HttpError,
         "the service answered HTTP 429: {\"errors\":[{\"code\":88}]}"},
        {"BadCredentialsAreFinal", ended(401, "", "HTTP/1.1 401 Unauthorized"), Kind::Final,
         "the service answered HTTP 401 Unauthorized"},
        {"ForbiddenIsFinal", ended(403, "<html>\n<title>no</title>"), Kind::Final,
         "the service answered HTTP 403: <html> <title>no</title>"},
        {"TrackTooLongIsFinal", ended(413), Kind::Final, "the service answered HTTP 413"},
    };
}

class ConnectionOutcomeTable : public testing::TestWithParam<OutcomeCase> {};

TEST_P(ConnectionOutcomeTable, KindAndLine) {
    const OutcomeCase& c = GetParam();
    const ConnectionOutcome outcome = classifyConnection(c.end);
    EXPECT_EQ(outcome.kind, c.kind);
    EXPECT_EQ(outcome.what, c.what);
    EXPECT_EQ(outcome.status, c.end.status);
}

INSTANTIATE_TEST_SUITE_P(Ends, ConnectionOutcomeTable, testing::ValuesIn(outcomeCases()),
                         [](const testing::TestParamInfo<OutcomeCase>& row) {
                             return row.param.name;
                         });

}  // namespace
}  // namespace twitter
