// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <unistd.h>

#include <cstddef>
#include <memory>
#include <new>

namespace textio {

// A buffer that starts on a page boundary, for reading big files: the kernel copies from the page
// cache into such a buffer several times faster than into one a few bytes past a boundary, which
// is where a large malloc'd block starts. Uninitialised; move-only.
class PageBuffer {
  public:
    explicit PageBuffer(std::size_t size)
        : bytes_(static_cast<char*>(::operator new[](size, pageAlignment())), Free{})
        , size_(size) {}

    char* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }

  private:
    static std::align_val_t pageAlignment() {
        static const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
        return std::align_val_t{page};
    }
    struct Free {
        void operator()(char* bytes) const { ::operator delete[](bytes, pageAlignment()); }
    };

    std::unique_ptr<char[], Free> bytes_;
    std::size_t size_;
};

}  // namespace textio
