/*
 * Converts between UTF-8 and GBK with iconv, writing a replacement where a sequence cannot be
 * converted instead of failing. Each thread makes its own converter for each direction on first
 * use, so threads never share an iconv descriptor and its state. gbk_holds and gbk_length reuse
 * the UTF-8 to GBK conversion.
 */
#include "platform/gbk.h"

#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace platform {
namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts the whole text; an unconvertible or invalid sequence of `skip` bytes is
    // replaced by `replacement`.
    std::string convert(std::string_view in, std::string_view replacement, std::size_t skip,
                        bool* replaced = nullptr) {
        // Resets the shift state so nothing left from an earlier text carries into this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out;
        out.reserve(in.size() * 2);
        char* src = const_cast<char*>(in.data());
        std::size_t src_left = in.size();
        char buffer[4096];
        while (src_left > 0) {
            char* dst = buffer;
            std::size_t dst_left = sizeof buffer;
            // Output goes through a fixed buffer; E2BIG only means the buffer filled, so it is
            // appended and the loop goes on.
            const std::size_t rc = iconv(cd_, &src, &src_left, &dst, &dst_left);
            out.append(buffer, dst - buffer);
            // On any other error (an invalid, incomplete or unconvertible sequence), the
            // replacement is written and the input skips ahead; without the skip, the loop would
            // stop on the same bytes forever.
            if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
                out.append(replacement);
                if (replaced != nullptr)
                    *replaced = true;
                const std::size_t step = std::min(skip_length(src, src_left, skip), src_left);
                src += step;
                src_left -= step;
            }
        }
        return out;
    }

private:
    // Skips one UTF-8 character, or `skip` bytes of other encodings.
    static std::size_t skip_length(const char* src, std::size_t left, std::size_t skip) {
        if (skip != 0)
            return skip;
        const auto lead = static_cast<unsigned char>(*src);
        // The length comes from the lead byte: 0xC3 gives 2 and 0xE4 gives 3. A stray continuation
        // byte such as 0x80 counts as 2, but the length is capped by what is left and is never
        // below 1.
        std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        return std::max<std::size_t>(1, std::min(n, left));
    }

    iconv_t cd_;
};

Converter& utf8_to_gbk_converter() {
    thread_local Converter to_gbk("GBK", "UTF-8");
    return to_gbk;
}

} // namespace

std::string utf8_to_gbk(std::string_view utf8) {
    return utf8_to_gbk_converter().convert(utf8, "?", 0);
}

bool gbk_holds(std::string_view utf8) {
    bool replaced = false;
    utf8_to_gbk_converter().convert(utf8, "?", 0, &replaced);
    return !replaced;
}

std::string gbk_to_utf8(std::string_view gbk) {
    thread_local Converter from_gbk("UTF-8", "GBK");
    // Bad GBK input skips one byte at a time, and each skipped byte becomes U+FFFD, whose UTF-8
    // bytes are EF BF BD.
    return from_gbk.convert(gbk, "\xEF\xBF\xBD", 1);
}

std::size_t gbk_length(std::string_view utf8) {
    return utf8_to_gbk(utf8).size();
}

} // namespace platform
