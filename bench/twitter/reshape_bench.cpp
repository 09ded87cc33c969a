// SPDX-License-Identifier: Apache-2.0
// The reshaping alone, without the connection: v2 stream messages read and rewritten as v1.1
// messages per second, for a full-length post with its text written as v2 may write it (raw
// UTF-8, or every non-ASCII character as \uXXXX; & < > as entities or as the characters).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "tests/support/fake_v2_json.h"
#include "twitter/reshape/v2_post.h"

namespace {

void BM_ReshapeV2Message(benchmark::State& state) {
    fake::Tweet post;
    post.text = "Caf\xc3\xa9 &amp; cr\xc3\xa8me \xf0\x9f\x98\x80 https://t.co/abcdef \"quoted\" ";
    while (post.text.size() < 270)
        post.text += "word ";
    fake::V2TextStyle style;
    style.asciiEscaped = state.range(0) != 0;
    style.htmlEscaped = state.range(1) != 0;
    const std::string message = fake::v2PostMessage(post, {{"11", "pelloran:ab"}}, style);
    std::size_t bytes = 0;
    for (auto _ : state) {
        const twitter::V2StreamMessage m = twitter::readV2StreamMessage(message);
        benchmark::DoNotOptimize(m.v11Message.data());
        bytes += message.size();
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_ReshapeV2Message)->ArgsProduct({{0, 1}, {0, 1}})->ArgNames({"ascii", "html"});

}  // namespace

BENCHMARK_MAIN();
