// SPDX-License-Identifier: Apache-2.0
// The per-app-key lock of this machine's processes: one holder per seed and key, let go with its
// holder.

#include <gtest/gtest.h>

#include <string>

#include "twitter/service_context.h"
#include "twitter/v2_stream/app_key_lock.h"
#include "twitter/v2_stream/rule_tags.h"

namespace twitter {
namespace {

TEST(AppKeyLock, OneHolderPerSeedAndKeyUntilItLetsGo) {
    // A seed of this test's own, so that no other test process meets it.
    const std::string seed = "app-key-lock-test-" + RuleTags::randomPart();
    auto held = AppKeyLock::tryAcquire(seed, "key-a");
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(AppKeyLock::tryAcquire(seed, "key-a"), nullptr);
    EXPECT_NE(AppKeyLock::tryAcquire(seed, "key-b"), nullptr);
    EXPECT_NE(AppKeyLock::tryAcquire(seed + "-other", "key-a"), nullptr);
    held.reset();
    EXPECT_NE(AppKeyLock::tryAcquire(seed, "key-a"), nullptr);
}

TEST(AppKeyLock, Sha256HexIsTheStandardDigest) {
    EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(ServiceContext, RuleTagsNameThisMachineWithoutItsId) {
    const std::string machine = RuleTags::thisMachine();
    EXPECT_EQ(machine.size(), 8u);
    const ServiceContext context;
    const RuleTags& tags = context.ruleTags();
    EXPECT_TRUE(tags.ruleTag().starts_with("pelloran:" + machine + ":")) << tags.ruleTag();
    EXPECT_EQ(tags.machineTag(), "pelloran:" + machine);
}

}  // namespace
}  // namespace twitter
