// SPDX-License-Identifier: Apache-2.0
#include "twitter/v2_stream/app_key_lock.h"

#include <openssl/evp.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "textio/hex.h"

namespace twitter {

std::string sha256Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return textio::lowerHex(
        std::string_view(reinterpret_cast<const char*>(digest), static_cast<std::size_t>(size)));
}

std::unique_ptr<AppKeyLock> AppKeyLock::tryAcquire(std::string_view seed,
                                                   std::string_view consumerKey) {
    // The key itself never appears in the name: any process can list abstract names.
    std::string input(seed);
    input += '\0';
    input += consumerKey;
    const std::string name = "pelloran-stream-" + sha256Hex(input);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    static_assert(sizeof address.sun_path > 1 + 16 + 64);
    // A leading NUL puts the name in the abstract namespace.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());

    textio::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        throw std::system_error(errno, std::generic_category(), "no socket for the app key lock");
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        if (errno == EADDRINUSE)
            return nullptr;
        throw std::system_error(errno, std::generic_category(), "cannot bind the app key lock");
    }
    return std::unique_ptr<AppKeyLock>(new AppKeyLock(std::move(fd)));
}

}  // namespace twitter
