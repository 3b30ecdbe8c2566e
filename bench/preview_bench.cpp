#include "generation/main_window.h"
#include "symbols/check_digit.h"
#include "symbols/symbol_type.h"

#include <benchmark/benchmark.h>

// One composition of the main window's preview, with the BMP bytes of the framed symbol, per
// iteration: each type at factor 1.00 on an off-screen window.

namespace {

constexpr std::array<const char*, 4> kDigits{"690123456789", "6901234", "03600029145", "123456"};

void compose_preview(benchmark::State& state) {
    const int type = static_cast<int>(state.range(0));
    generation::MainWindow window;
    generation::MainControls& c = window.controls();
    c.type_combo->setCurrentIndex(type);
    c.magnification_combo->setCurrentIndex(3); // 1.00
    c.digits_edit->setText(kDigits[type]);
    c.check_digit_label->setText(
        QString::number(symbols::compute_check_digit_for_type(type, kDigits[type])));
    for (auto _ : state) {
        window.compose_preview();
        benchmark::DoNotOptimize(window.preview_layout().g_preview_picture.data());
    }
    state.SetLabel(std::string(symbols::kSymbolTypes[type].name));
    state.counters["bmp_bytes"] =
        static_cast<double>(window.preview_layout().g_preview_picture.size());
}
BENCHMARK(compose_preview)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

} // namespace
