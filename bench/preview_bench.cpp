#include "bench_folder.h"
#include "generation/main_window.h"
#include "platform/fonts.h"
#include "resources/stored_files.h"
#include "symbols/check_digit.h"
#include "symbols/symbol_type.h"

#include <QFontInfo>
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

// The main window's preview composition with the BMP bytes of the framed symbol, and a
// batch of pictures written as files, on an off-screen window with the fonts start-up selects.

namespace {

constexpr std::array<const char*, 4> kDigits{"690123456789", "6901234", "03600029145", "123456"};
constexpr const char* kOcrFamily = "OCR-B 10 BT";

const std::filesystem::path& bench_folder() {
    static const BenchFolder folder("preview-bench");
    return folder.path();
}

// The stored OCR-B font registered as start-up registers it; false when it did not take.
bool register_ocr_font() {
    static const bool registered = [] {
        const auto file = bench_folder() / "Ocrb10n.ttf";
        const QByteArray bytes = resources::ocr_font_bytes();
        std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
        return platform::register_font_file(file) == 1 &&
               QFontInfo(QFont(kOcrFamily)).family() == kOcrFamily;
    }();
    return registered;
}

// A window whose font lists hold the installed families with "OCR-B 10 BT" chosen for the
// digits, as start-up leaves them, showing `type` at factor 1.00.
void prepare(generation::MainWindow& window, int type) {
    generation::MainControls& c = window.controls();
    for (const std::string& family : platform::installed_font_families()) {
        c.digit_font_combo->addItem(QString::fromStdString(family));
        c.text_font_combo->addItem(QString::fromStdString(family));
    }
    c.digit_font_combo->setCurrentIndex(c.digit_font_combo->findText(kOcrFamily));
    c.type_combo->setCurrentIndex(type);
    c.magnification_combo->setCurrentIndex(3); // 1.00
}

void show_code(generation::MainWindow& window, int type, const std::string& digits) {
    generation::MainControls& c = window.controls();
    c.digits_edit->setText(QString::fromStdString(digits));
    c.check_digit_label->setText(
        QString::number(symbols::compute_check_digit_for_type(type, digits)));
}

void compose_preview(benchmark::State& state) {
    if (!register_ocr_font()) {
        state.SkipWithError("the OCR-B font did not register");
        return;
    }
    const int type = static_cast<int>(state.range(0));
    generation::MainWindow window;
    prepare(window, type);
    show_code(window, type, kDigits[type]);
    for (auto _ : state) {
        window.compose_preview();
        benchmark::DoNotOptimize(window.preview_layout().g_preview_picture.data());
    }
    state.SetLabel(std::string(symbols::kSymbolTypes[type].name));
    state.counters["bmp_bytes"] =
        static_cast<double>(window.preview_layout().g_preview_picture.size());
}
BENCHMARK(compose_preview)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// A user's batch export: 10,000 distinct EAN-13 codes, each put into the editor, composed
// and written as its own BMP file, the way a batch writer writes them (open, write, close),
// without the sync to disk of a single saved picture. The floor beside it is a bare writer of
// the same finished bytes into files of their own, in short runs between those of the export,
// so that both see the same load of the machine and bytes as freshly made.
constexpr int kPictures = 10000;
constexpr int kChunk = 16;

bool write_picture(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

void write_10000_ean13_bmp_files(benchmark::State& state) {
    if (!register_ocr_font()) {
        state.SkipWithError("the OCR-B font did not register");
        return;
    }
    generation::MainWindow window;
    prepare(window, symbols::kEan13);
    const auto folder = bench_folder() / "pictures";
    const auto floor_folder = bench_folder() / "floor";
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(floor_folder);
    // Where the time of a picture goes: the editor, the composition, the file; and the floor.
    using Clock = std::chrono::steady_clock;
    std::array<Clock::duration, 4> parts{};
    std::vector<std::string> chunk(kChunk, std::string(std::size_t{64} << 10, '\0'));
    for (auto _ : state) {
        for (int first = 0; first < kPictures; first += kChunk) {
            for (int i = 0; i < kChunk; ++i) {
                const std::string digits = std::to_string(690123400000LL + first + i);
                const Clock::time_point start = Clock::now();
                show_code(window, symbols::kEan13, digits);
                const Clock::time_point shown = Clock::now();
                window.compose_preview();
                const Clock::time_point composed = Clock::now();
                std::string& bytes = window.preview_layout().g_preview_picture;
                if (!write_picture(folder / (digits + ".bmp"), bytes)) {
                    state.SkipWithError("a picture could not be written");
                    return;
                }
                parts[0] += shown - start;
                parts[1] += composed - shown;
                parts[2] += Clock::now() - composed;
                // Kept without a copy; the next composition writes a buffer of the same size.
                chunk[i].swap(bytes);
            }
            state.PauseTiming();
            bool written = true;
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < kChunk; ++i)
                written &= write_picture(
                    floor_folder / (std::to_string(690123400000LL + first + i) + ".bmp"), chunk[i]);
            parts[3] += Clock::now() - start;
            state.ResumeTiming();
            if (!written) {
                state.SkipWithError("a picture could not be written");
                return;
            }
        }
    }
    state.counters["per_picture"] = benchmark::Counter(
        kPictures, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    const double pictures =
        static_cast<double>(kPictures) * static_cast<double>(state.iterations());
    const auto microseconds_each = [pictures](Clock::duration part) {
        return std::chrono::duration<double, std::micro>(part).count() / pictures;
    };
    state.counters["editor_us"] = microseconds_each(parts[0]);
    state.counters["compose_us"] = microseconds_each(parts[1]);
    state.counters["file_us"] = microseconds_each(parts[2]);
    state.counters["floor_us"] = microseconds_each(parts[3]);
}
BENCHMARK(write_10000_ean13_bmp_files)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
