// SPDX-License-Identifier: Apache-2.0
#include "twitter/v2_stream/rule_tags.h"

#include <openssl/rand.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <string_view>

#include "textio/hex.h"
#include "twitter/v2_stream/app_key_lock.h"

namespace twitter {

RuleTags::RuleTags(const std::string& machine)
    : machineTag_("pelloran:" + machine), ruleTag_(machineTag_ + ":" + randomPart()) {}

std::string RuleTags::thisMachine() {
    std::string id;
    if (std::ifstream file("/etc/machine-id"); file)
        std::getline(file, id);
    if (id.empty()) {
        char host[256] = {};
        if (gethostname(host, sizeof host - 1) == 0)
            id = host;
    }
    return sha256Hex(id).substr(0, 8);
}

std::string RuleTags::randomPart() {
    unsigned char bytes[6] = {};
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("no random bytes for the rule tag");
    return textio::lowerHex(std::string_view(reinterpret_cast<const char*>(bytes), sizeof bytes));
}

}  // namespace twitter
