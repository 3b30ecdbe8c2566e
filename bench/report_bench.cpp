// The report of a long list: 100,000 rows of 13 columns with the serial column, statistics
// and page footers, built and paginated, with and without a formula column; and printed to
// PDF page by page, with the growth of the peak memory over the built table's.
#include "printing/report_pagination.h"
#include "printing/report_printing.h"
#include "printing/report_table_builder.h"

#include <QDir>
#include <QPrinter>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

constexpr int kRows = 100000;
constexpr int kColumns = 13;

const printing::ReportSource& long_list() {
    static const printing::ReportSource source = [] {
        printing::ReportSource list;
        for (int c = 0; c < kColumns; ++c)
            list.columns.push_back({"列" + std::to_string(c + 1), 40, c % 3});
        list.columns[2].title = "零售价格";
        list.rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            std::vector<std::string> cells;
            for (int c = 0; c < kColumns; ++c)
                cells.push_back(std::to_string(6901234500000LL + r * 13 + c));
            cells[2] = "￥" + std::to_string(r % 1000) + ".50";
            list.rows.push_back(std::move(cells));
        }
        return list;
    }();
    return source;
}

printing::ReportRequest long_report(bool formula) {
    printing::ReportRequest request;
    for (int c = 0; c < kColumns; ++c)
        request.print_columns.push_back(c);
    request.serial_column = true;
    request.totals_mode = printing::TotalsMode::kStatistics;
    request.statistics_columns = {"零售价格"};
    request.header_parts = {"Tolvane科技有限公司"};
    request.footer_parts = {"2026-12-16"};
    request.page_number_position = 5;
    if (formula)
        request.custom_columns = {{"金额", "[零售价格]*2"}};
    return request;
}

long peak_kilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The CPU time of the ended processes that this one started.
double children_cpu_ms() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1000.0 + t.tv_usec / 1000.0; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void build_and_paginate(benchmark::State& state, bool formula) {
    const printing::ReportSource& source = long_list();
    const printing::ReportRequest request = long_report(formula);
    std::size_t pages = 0;
    printing::FormulaEvaluator evaluator;
    evaluator.evaluate("0"); // started and set up, as the formula window leaves it
    for (auto _ : state) {
        const printing::ReportBuild build =
            printing::build_report_table(source, request, evaluator, printing::kA4Paper);
        pages = printing::paginate_report(build.grid, printing::kA4Paper).pages.size();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = static_cast<double>(pages);
}

void BM_BuildAndPaginate(benchmark::State& state) {
    build_and_paginate(state, false);
}
BENCHMARK(BM_BuildAndPaginate)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BuildAndPaginateWithFormula(benchmark::State& state) {
    build_and_paginate(state, true);
}
BENCHMARK(BM_BuildAndPaginateWithFormula)->Unit(benchmark::kMillisecond)->Iterations(1);

// The cost of formulas: 10,000 rows with three formula columns, built with and without them,
// by an evaluator that has set up while the settings were chosen.
void build_ten_thousand_rows(benchmark::State& state, bool formulas) {
    printing::ReportSource source = long_list();
    source.rows.resize(10000);
    printing::ReportRequest request = long_report(false);
    request.totals_mode = printing::TotalsMode::kNone;
    request.footer_parts.clear();
    if (formulas)
        request.custom_columns = {
            {"金额", "[零售价格]*2"}, {"税", "[零售价格]*0.13"}, {"均", "([零售价格]+[列4])/2"}};
    const double evaluator_before = children_cpu_ms();
    {
        printing::FormulaEvaluator evaluator;
        evaluator.evaluate("0");
        for (auto _ : state) {
            const printing::ReportBuild build =
                printing::build_report_table(source, request, evaluator, printing::kA4Paper);
            benchmark::DoNotOptimize(build.grid.row_count());
        }
    } // the evaluator process ends, and its CPU time counts
    state.counters["evaluator_cpu_ms"] =
        (children_cpu_ms() - evaluator_before) / static_cast<double>(state.iterations());
}

void BM_TenThousandRows(benchmark::State& state) {
    build_ten_thousand_rows(state, false);
}
BENCHMARK(BM_TenThousandRows)->Unit(benchmark::kMillisecond);

void BM_TenThousandRowsWithThreeFormulas(benchmark::State& state) {
    build_ten_thousand_rows(state, true);
}
BENCHMARK(BM_TenThousandRowsWithThreeFormulas)->Unit(benchmark::kMillisecond);

// What the evaluator process costs to start and set up, off the build's way.
void BM_StartFormulaEvaluator(benchmark::State& state) {
    for (auto _ : state) {
        printing::FormulaEvaluator evaluator;
        benchmark::DoNotOptimize(evaluator.evaluate("0").text);
    }
}
BENCHMARK(BM_StartFormulaEvaluator)->Unit(benchmark::kMillisecond);

void BM_PrintToPdf(benchmark::State& state) {
    printing::FormulaEvaluator evaluator;
    const printing::ReportBuild build = printing::build_report_table(
        long_list(), long_report(false), evaluator, printing::kA4Paper);
    const long table_peak = peak_kilobytes();
    const QString path = QDir::temp().filePath("report_bench.pdf");
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printing::print_report(build.grid, printer);
    }
    state.counters["peak_MB_above_table"] = (peak_kilobytes() - table_peak) / 1024.0;
    QFile::remove(path);
}
BENCHMARK(BM_PrintToPdf)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
