/*
 * Writes and reads one named stream of an OLE2 compound file through libgsf. Every libgsf object
 * is held in a GsfRef, so it is unreferenced on each return path. GError reasons become the
 * caller's error text through take_message, which also frees them.
 */
#include "platform/workbook/compound_file.h"

#include <gsf/gsf.h>

#include <memory>

namespace workbook {
namespace {

// Streams beyond this are not workbooks of this program.
constexpr gsf_off_t kLargestStream = gsf_off_t{1} << 30;

struct Unref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <typename T> using GsfRef = std::unique_ptr<T, Unref>;

// Takes the library's message when there is one, else the fallback, and frees the error either
// way, so each failing call site needs only one line.
std::string take_message(GError* e, const char* fallback) {
    std::string text = e != nullptr && e->message != nullptr ? e->message : fallback;
    if (e != nullptr)
        g_error_free(e);
    return text;
}

} // namespace

bool write_compound_stream(const std::filesystem::path& file, const std::string& stream_name,
                           const std::string& bytes, std::string& error) {
    GError* e = nullptr;
    GsfRef<GsfOutput> sink(gsf_output_stdio_new(file.c_str(), &e));
    if (!sink) {
        error = take_message(e, "the file cannot be created");
        return false;
    }
    GsfRef<GsfOutfile> container(gsf_outfile_msole_new(sink.get()));
    GsfRef<GsfOutput> stream(gsf_outfile_new_child(container.get(), stream_name.c_str(), FALSE));
    // The closes below run even after a failed write, because each call comes before `&& written`.
    // The result is false if the write or any close fails.
    bool written = stream && gsf_output_write(stream.get(), bytes.size(),
                                              reinterpret_cast<const guint8*>(bytes.data()));
    written = stream && gsf_output_close(stream.get()) && written;
    // Closing the container closes the file under it.
    written = gsf_output_close(GSF_OUTPUT(container.get())) && written;
    if (!written)
        error = "the workbook could not be written";
    return written;
}

std::optional<std::string> read_compound_stream(const std::filesystem::path& file,
                                                const std::string& stream_name,
                                                std::string& error) {
    GError* e = nullptr;
    GsfRef<GsfInput> source(gsf_input_stdio_new(file.c_str(), &e));
    if (!source) {
        error = take_message(e, "the file cannot be opened");
        return std::nullopt;
    }
    GsfRef<GsfInfile> container(gsf_infile_msole_new(source.get(), &e));
    if (!container) {
        error = take_message(e, "not an Excel 97-2003 workbook");
        return std::nullopt;
    }
    GsfRef<GsfInput> stream(gsf_infile_child_by_name(container.get(), stream_name.c_str()));
    if (!stream) {
        error = "the file holds no " + stream_name + " stream";
        return std::nullopt;
    }
    const gsf_off_t size = gsf_input_size(stream.get());
    // The string below is sized from this value, so a negative size or one above 2^30 bytes (1
    // GiB) is refused before anything is allocated.
    if (size < 0 || size > kLargestStream) {
        error = "the workbook stream is too large";
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // An empty stream comes back as an empty string, with no read.
    if (size > 0 && gsf_input_read(stream.get(), static_cast<std::size_t>(size),
                                   reinterpret_cast<guint8*>(bytes.data())) == nullptr) {
        error = "the workbook stream is damaged";
        return std::nullopt;
    }
    return bytes;
}

} // namespace workbook
