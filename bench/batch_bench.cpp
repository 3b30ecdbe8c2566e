#include "generation/batch_codes.h"
#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "platform/scripted_dialog_host.h"

#include <benchmark/benchmark.h>

namespace {

// A whole "生成" of 100,000 EAN-13 codes in the increasing mode, window events processed once
// per code, up to the filled batch list.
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
    for (auto _ : state) {
        c.generate_button->click();
        benchmark::DoNotOptimize(c.batch_list->row_count());
    }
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
