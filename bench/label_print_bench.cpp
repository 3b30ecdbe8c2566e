#include "process_memory.h"

#include "platform/scripted_dialog_host.h"
#include "printing/label_print_window.h"
#include "printing/print_records.h"
#include "symbols/check_digit.h"

#include <QApplication>
#include <QDir>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

// One print job per iteration: 1,000 EAN-13 labels of 50 x 30 mm with their digits on A4 in
// 3 x 9 slots (38 pages), printed to a PDF file by the label print window's job. And the
// re-layout of a settings change with the page tree shown, for a short and a very long run.

namespace {

void set_label_template(int label_count) {
    printing::PrintRecords& r = printing::print_records();
    r.g_label_format = {.width_mm = 50, .height_mm = 30};
    printing::LabelElement barcode;
    barcode.body.kind = printing::kBarcodeElement;
    barcode.body.points = {printing::ElementPoint{600, 200}, printing::ElementPoint{4329, 2793}};
    barcode.body.barcode.code = "6901234567892";
    barcode.body.barcode.background = common::kNoColour;
    barcode.body.barcode.show_text = 1;
    barcode.body.barcode.options.magnification = 4;
    r.g_label_elements = {barcode};
    r.g_print_codes.clear();
    for (int n = 1; n <= label_count; ++n) {
        std::string digits = std::to_string(690000000000LL + n);
        r.g_print_codes.push_back(digits +
                                  std::to_string(symbols::compute_check_digit_for_type(0, digits)));
    }
}

void print_labels_to_pdf(benchmark::State& state) {
    platform::ScopedScriptedDialogs dialogs;
    set_label_template(1000);
    printing::LabelPrintWindow window;
    const std::filesystem::path pdf =
        std::filesystem::path(QDir::tempPath().toStdString()) / "label_print_bench.pdf";
    for (auto _ : state) {
        dialogs->print_answers.push_back(pdf.string());
        const printing::PrintOutcome outcome = window.print_labels({}, false);
        if (outcome.end != printing::PrintOutcome::kFinished)
            state.SkipWithError("the job did not finish");
    }
    state.counters["pages"] = window.layout().g_pages;
    state.counters["pdf_bytes"] = static_cast<double>(std::filesystem::file_size(pdf));
    std::filesystem::remove(pdf);
}
BENCHMARK(print_labels_to_pdf)->Unit(benchmark::kMillisecond)->UseRealTime();

// A re-layout with the page tree rebuilt and in view, the window's events handled after it
// (the view lays its nodes out and paints them), for a run of state.range(0) labels of the
// own code (27 a page). "tree_bytes" is the resident memory the run's first re-layout and the
// measured ones added at their peak.
void relayout_with_page_tree(benchmark::State& state) {
    platform::ScopedScriptedDialogs dialogs;
    set_label_template(0);
    printing::LabelPrintWindow window;
    window.setWindowState(Qt::WindowNoState);
    window.resize(1000, 700);
    window.show();
    window.controls().panel->setCurrentIndex(1);
    QApplication::processEvents();
    const long before = start_memory_peak();
    window.controls().count_edit->setText(QString::number(state.range(0)));
    QApplication::processEvents();
    for (auto _ : state) {
        window.apply_page_settings(false);
        QApplication::processEvents();
    }
    state.counters["pages"] = window.layout().g_pages;
    state.counters["tree_bytes"] = static_cast<double>(peak_resident_bytes() - before);
    state.counters["resident_bytes"] = static_cast<double>(resident_bytes());
}
BENCHMARK(relayout_with_page_tree)
    ->Arg(100)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
