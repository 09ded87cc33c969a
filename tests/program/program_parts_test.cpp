// SPDX-License-Identifier: Apache-2.0
// Start-up over the parts a composition root hands it: the program's own (the service's
// addresses, "Pelloran") and another root's, each put in place whole.

#include "program/program_parts.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/state.h"
#include "twitter/auth.h"

namespace pelloran {
namespace {

const QString banner = QStringLiteral(PELLORAN_TEST_DATA "/banner_square.jpg");

class ProgramWindow : public testing::Test {
  protected:
    ~ProgramWindow() override { auth = savedAuth_; }

    ScopedSeams restoreSeams_{seams()};  // the window puts its parts' seams in use
    std::shared_ptr<const twitter::Auth> savedAuth_ = auth;
};

TEST_F(ProgramWindow, OverTheProgramsOwnPartsReachesTheServiceAndIsPelloran) {
    tweet_count = 7;
    sentimentNeg = 3;
    seams().rest.baseUrl = "http://127.0.0.1:1";
    const auto window =
        buildProgramWindow({twitter::Auth("key", "secret").withAccessToken("t", "s")}, banner);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pelloran"));
    ASSERT_NE(auth, nullptr);
    EXPECT_EQ(auth->consumerKey(), "key");
    EXPECT_EQ(auth->accessSecret(), "s");
    EXPECT_EQ(tweet_count, 0u);
    EXPECT_EQ(sentimentNeg, 0u);
    EXPECT_EQ(seams().rest.baseUrl, Seams::real().rest.baseUrl);
    EXPECT_EQ(seams().stream.baseUrl, Seams::real().stream.baseUrl);
    EXPECT_TRUE(seams().saveDialog);
}

TEST_F(ProgramWindow, OverAnotherRootsPartsUsesThemAll) {
    ProgramParts parts{twitter::Auth("other", "keys")};
    parts.seams.stream.baseUrl = "http://127.0.0.1:9";
    parts.seams.rest.v2BaseUrl = "http://127.0.0.1:9";
    parts.title = QStringLiteral("Pelloran (another)");
    const auto window = buildProgramWindow(std::move(parts), banner);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pelloran (another)"));
    EXPECT_EQ(auth->consumerKey(), "other");
    EXPECT_EQ(seams().stream.baseUrl, "http://127.0.0.1:9");
    EXPECT_EQ(seams().rest.v2BaseUrl, "http://127.0.0.1:9");
}

}  // namespace
}  // namespace pelloran
