// SPDX-License-Identifier: Apache-2.0
#include "picture/jpeg_rows.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

#include "textio/unique_fd.h"

namespace picture {
namespace {

// A progressive picture may hold any number of scans, each a pass over the whole picture: more
// than this is no photograph but a way to make decoding take forever.
constexpr int kMaxScans = 500;

// libjpeg reports a failure by calling error_exit, which must not return: it jumps back to the
// setjmp of the call that was made into the library (guarded below), with the message kept.
struct ErrorManager {
    jpeg_error_mgr pub{};
    std::jmp_buf jump{};
    std::array<char, JMSG_LENGTH_MAX> message{};
    std::string firstWarning;
};

ErrorManager& errors(j_common_ptr info) {
    return *reinterpret_cast<ErrorManager*>(info->err);
}

[[noreturn]] void failWith(j_common_ptr info, const char* message) {
    ErrorManager& e = errors(info);
    std::snprintf(e.message.data(), e.message.size(), "%s", message);
    std::longjmp(e.jump, 1);
}

[[noreturn]] void onError(j_common_ptr info) {
    ErrorManager& e = errors(info);
    (*info->err->format_message)(info, e.message.data());
    std::longjmp(e.jump, 1);
}

// Warnings (level -1) are kept, the first with its text; trace messages are dropped. Nothing
// reaches standard error from here.
void onMessage(j_common_ptr info, int level) {
    if (level >= 0) {
        return;
    }
    ErrorManager& e = errors(info);
    if (e.pub.num_warnings++ == 0) {
        std::array<char, JMSG_LENGTH_MAX> text{};
        (*info->err->format_message)(info, text.data());
        e.firstWarning = text.data();
    }
}

void onProgress(j_common_ptr info) {
    if (info->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kMaxScans) {
        failWith(info, "the picture has more scans than a photograph could need");
    }
}

// Reads the file through its descriptor. At its end the data is closed with an end marker, so
// that a file cut short is decoded as far as it goes (libjpeg's own reading does the same);
// a read error is a failure with its reason.
struct Source {
    jpeg_source_mgr pub{};
    int fd = -1;
    bool readAny = false;
    std::array<JOCTET, std::size_t{64} * 1024> buffer{};
};

void initSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr info) {
    Source& s = *reinterpret_cast<Source*>(info->src);
    ssize_t got = 0;
    do {
        got = ::read(s.fd, s.buffer.data(), s.buffer.size());
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        failWith(reinterpret_cast<j_common_ptr>(info), std::strerror(errno));
    }
    if (got == 0) {
        if (!s.readAny) {
            ERREXIT(info, JERR_INPUT_EMPTY);
        }
        WARNMS(info, JWRN_JPEG_EOF);
        s.buffer[0] = 0xFF;
        s.buffer[1] = JPEG_EOI;
        got = 2;
    }
    s.readAny = true;
    s.pub.next_input_byte = s.buffer.data();
    s.pub.bytes_in_buffer = static_cast<std::size_t>(got);
    return TRUE;
}

void skipInput(j_decompress_ptr info, long count) {
    jpeg_source_mgr& src = *info->src;
    while (count > static_cast<long>(src.bytes_in_buffer)) {
        count -= static_cast<long>(src.bytes_in_buffer);
        fillInput(info);
    }
    if (count > 0) {
        src.next_input_byte += count;
        src.bytes_in_buffer -= static_cast<std::size_t>(count);
    }
}

void termSource(j_decompress_ptr) {}

std::string mebibytes(std::uintmax_t bytes) {
    return std::to_string((bytes + (std::uintmax_t{1} << 20) - 1) >> 20) + " MiB";
}

// A picture in several scans, judged from its header before libjpeg allocates the coefficient
// buffer for all of it (jdcoefct.c: each component's blocks, rounded up to whole sampling
// units). Throws std::runtime_error when the picture cannot be decoded within the budget.
void judgeScans(const jpeg_decompress_struct& info, std::optional<std::uintmax_t> fileBytes) {
    std::uintmax_t coded = 0;   // blocks that the scans code
    std::uintmax_t buffer = 0;  // blocks that the buffer holds
    for (int c = 0; c < info.num_components; ++c) {
        const jpeg_component_info& component = info.comp_info[c];
        const auto roundUp = [](std::uintmax_t n, int unit) {
            const auto u = static_cast<std::uintmax_t>(unit);
            return (n + u - 1) / u * u;
        };
        coded += std::uintmax_t{component.width_in_blocks} * component.height_in_blocks;
        buffer += roundUp(component.width_in_blocks, component.h_samp_factor) *
                  roundUp(component.height_in_blocks, component.v_samp_factor);
    }
    const std::string size =
        std::to_string(info.image_width) + " x " + std::to_string(info.image_height) + " pixels";
    const std::string kind =
        info.progressive_mode ? "a progressive JPEG" : "a JPEG of several scans";
    // Huffman coding gives each block's first coefficient a code of at least one bit in the first
    // scan that holds it, so a whole file has at least a bit for each block. Arithmetic coding
    // can code a block in less, so only the budget bounds it.
    if (fileBytes && !info.arith_code && coded > *fileBytes * 8) {
        throw std::runtime_error("its header claims " + size + " in " + kind + ", more than its " +
                                 std::to_string(*fileBytes) +
                                 " bytes could hold: the file is cut short or damaged");
    }
    const std::uintmax_t bytes = buffer * sizeof(JBLOCK);
    if (bytes > kMaxCoefficientBytes) {
        throw std::runtime_error("the picture is " + size + " in " + kind + ", which takes " +
                                 mebibytes(bytes) + " to decode, more than the " +
                                 mebibytes(kMaxCoefficientBytes) +
                                 " a banner may take: save it as a baseline JPEG");
    }
}

}  // namespace

struct JpegRows::State {
    textio::UniqueFd file;
    ErrorManager errors;
    Source source;
    jpeg_decompress_struct info{};
    jpeg_progress_mgr progress{};
    bool created = false;
    bool started = false;
    bool decoding = false;  // false once a failure stopped the decoding: the rest is grey
    bool cmyk = false;
    // The size that the header gave. A later frame header in the file can make libjpeg change
    // its own fields, not the rows it gives: decoding stops there.
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> row;  // one row as libjpeg gives it
    std::string warning;

    // After a call into libjpeg that read on in the file.
    void stopIfSizeChanged() {
        if (decoding && (info.image_width != static_cast<JDIMENSION>(width) ||
                         info.image_height != static_cast<JDIMENSION>(height))) {
            decoding = false;
            warning = "a second frame header gives another size";
        }
    }

    ~State() {
        if (created) {
            jpeg_destroy_decompress(&info);
        }
    }

    // Runs a call into libjpeg; false when it failed (errors.message says why). The function
    // that calls setjmp stays on the stack for as long as libjpeg may jump back to it, and what
    // the jump skips (the call's own frames) holds nothing to destroy.
    template <typename Call>
    bool guarded(Call call) {
        if (setjmp(errors.jump) != 0) {
            return false;
        }
        call();
        return true;
    }
};

JpegRows::JpegRows(const std::string& file) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.file = textio::UniqueFd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!s.file) {
        throw std::runtime_error(std::strerror(errno));
    }
    s.info.err = jpeg_std_error(&s.errors.pub);
    s.errors.pub.error_exit = &onError;
    s.errors.pub.emit_message = &onMessage;
    if (!s.guarded([&] { jpeg_create_decompress(&s.info); })) {
        throw std::runtime_error(s.errors.message.data());
    }
    s.created = true;
    s.source.fd = s.file.get();
    s.source.pub.init_source = &initSource;
    s.source.pub.fill_input_buffer = &fillInput;
    s.source.pub.skip_input_data = &skipInput;
    s.source.pub.resync_to_restart = &jpeg_resync_to_restart;
    s.source.pub.term_source = &termSource;
    s.info.src = &s.source.pub;
    s.progress.progress_monitor = &onProgress;
    s.info.progress = &s.progress;
    bool multipleScans = false;
    if (!s.guarded([&] {
            jpeg_read_header(&s.info, TRUE);
            multipleScans = jpeg_has_multiple_scans(&s.info) != 0;
        })) {
        throw std::runtime_error(s.errors.message.data());
    }
    if (multipleScans) {
        struct stat status {};
        if (::fstat(s.file.get(), &status) != 0) {
            throw std::runtime_error(std::strerror(errno));
        }
        // A pipe or a device has no size to judge by.
        judgeScans(s.info, S_ISREG(status.st_mode)
                               ? std::optional(static_cast<std::uintmax_t>(status.st_size))
                               : std::nullopt);
    }
    // libjpeg's own bound on what its whole-picture buffers take, in case its reckoning ever
    // differs from ours; beyond it, decoding fails and the picture shows grey with the reason.
    s.info.mem->max_memory_to_use =
        static_cast<long>(kMaxCoefficientBytes + (std::size_t{16} << 20));
    // Plain decoding at full size, as any decoder of the format would give it: the resampling
    // that follows is the only filter.
    s.cmyk = s.info.jpeg_color_space == JCS_CMYK || s.info.jpeg_color_space == JCS_YCCK;
    s.info.out_color_space = s.cmyk ? JCS_CMYK : JCS_RGB;
    s.width = static_cast<int>(s.info.image_width);
    s.height = static_cast<int>(s.info.image_height);
}

JpegRows::~JpegRows() = default;

int JpegRows::width() const {
    return state_->width;
}

int JpegRows::height() const {
    return state_->height;
}

void JpegRows::readRow(std::span<std::uint8_t> rgb) {
    State& s = *state_;
    if (!s.started) {
        s.started = true;
        s.decoding = s.guarded([&] { jpeg_start_decompress(&s.info); });
        s.stopIfSizeChanged();
        // What libjpeg writes a row, which is what the header said, or at least the row's width.
        s.row.resize(std::max(static_cast<std::size_t>(width()) * (s.cmyk ? 4 : 3),
                              std::size_t{s.info.output_width} *
                                  static_cast<std::size_t>(std::max(s.info.output_components, 0))));
    }
    JSAMPROW row = s.row.data();
    if (s.decoding && s.info.output_scanline < s.info.output_height &&
        !s.guarded([&] { jpeg_read_scanlines(&s.info, &row, 1); })) {
        s.decoding = false;
    }
    s.stopIfSizeChanged();
    if (!s.decoding) {
        if (s.warning.empty()) {
            s.warning = s.errors.message.data();
        }
        std::fill(rgb.begin(), rgb.end(), std::uint8_t{128});
        return;
    }
    if (s.warning.empty() && s.errors.pub.num_warnings > 0) {
        s.warning = s.errors.firstWarning;
    }
    if (!s.cmyk) {
        std::copy_n(s.row.begin(), rgb.size(), rgb.begin());
        return;
    }
    // Ink to light. Adobe's files, nearly all there are, keep the values inverted (255: no ink).
    const bool inverted = s.info.saw_Adobe_marker != 0;
    for (std::size_t x = 0; 3 * x < rgb.size(); ++x) {
        const std::uint8_t* ink = &s.row[4 * x];
        const int k = inverted ? ink[3] : 255 - ink[3];
        for (std::size_t c = 0; c < 3; ++c) {
            const int light = inverted ? ink[c] : 255 - ink[c];
            rgb[3 * x + c] = static_cast<std::uint8_t>((light * k + 127) / 255);
        }
    }
}

const std::string& JpegRows::warning() const {
    return state_->warning;
}

}  // namespace picture
