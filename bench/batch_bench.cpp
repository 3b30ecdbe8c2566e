#include "generation/batch_codes.h"
#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "platform/scripted_dialog_host.h"
#include "process_memory.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// A whole "生成" of 100,000 EAN-13 codes in the increasing mode, the message loop let through at
// every code, up to the filled batch list on the screen.
void generate_and_list_100000_codes(benchmark::State& state) {
    generation::init_globals();
    platform::ScopedScriptedDialogs dialogs;
    generation::MainWindow window;
    generation::MainControls& c = window.controls();
    c.start_edit->setText("690123400000");
    c.count_edit->setText("100000");
    c.increasing_radio->setChecked(true);
    window.show(); // a shown list lays its rows out as the user would see them
    c.pages->setCurrentIndex(1);
    long peak_above = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long before = start_memory_peak();
        state.ResumeTiming();
        c.generate_button->click();
        QApplication::processEvents(); // the list lays out and shows its new rows
        benchmark::DoNotOptimize(c.batch_list->row_count());
        state.PauseTiming();
        peak_above = std::max(peak_above, peak_resident_bytes() - before);
        state.ResumeTiming();
    }
    // The peak of resident memory above what was resident before a run, per code.
    state.counters["bytes_per_code"] = static_cast<double>(peak_above) / 100000;
    if (c.batch_list->row_count() != 100000 || dialogs->boxes.back().text != "生成完毕！")
        state.SkipWithError("the run did not list 100,000 codes");
    generation::release_globals();
}
BENCHMARK(generate_and_list_100000_codes)->Unit(benchmark::kMillisecond)->UseRealTime();

// "打乱顺序" on a run of 100,000 codes: 33,333 moves.
void shuffle_100000_codes(benchmark::State& state) {
    std::vector<std::string> run;
    generation::generate_code_run({.type = symbols::kEan13,
                                   .start_digits = "690123400000",
                                   .count = 100000,
                                   .mode = generation::BatchMode::kIncreasing},
                                  run, [] {});
    for (auto _ : state) {
        std::vector<std::string> codes = run;
        generation::shuffle_generated_codes(codes, generation::seeded_uniform_draw(1));
        benchmark::DoNotOptimize(codes.data());
    }
}
BENCHMARK(shuffle_100000_codes)->Unit(benchmark::kMillisecond);

} // namespace
