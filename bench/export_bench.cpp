/*
 * Times the export of a list of 100,000 rows and 13 columns to a spreadsheet file. The rows come
 * from an in-memory list that makes each cell's text on demand instead of reading a database
 * window.
 */
#include "database/spreadsheet_export.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

// A database list of 100,000 rows in its 13 columns, texts as the list shows them.
class DatabaseSizedList : public database::ExportList {
public:
    int column_count() const override { return 13; }
    std::string column_title(int column) const override { return "列" + std::to_string(column); }
    int row_count() const override { return 100000; }
    std::string record_code(int row) const override { return cell_text(row, 1); }
    // Row 0 gives code "6901234000000" in column 1, name "可口可乐饮料0" in column 4 and price "￥0.50"
    // in column 9. The other columns give texts such as "P0-2".
    std::string cell_text(int row, int column) const override {
        switch (column) {
        case 1:
            return std::to_string(6901234000000LL + row);
        case 4:
            return "可口可乐饮料" + std::to_string(row % 977);
        case 8:
            return "2014年10月5日";
        case 9:
            return "￥" + std::to_string(row % 100) + ".50";
        default:
            return "P" + std::to_string(row) + "-" + std::to_string(column);
        }
    }
};

void BM_ExportHundredThousandRows(benchmark::State& state) {
    const DatabaseSizedList list;
    const auto folder = std::filesystem::temp_directory_path() / "export_bench";
    std::filesystem::create_directories(folder);
    const auto file = folder / "报表.xls";
    // Each iteration gets a new application and workbook component. The file size is read after
    // the last iteration, and then the folder is removed.
    for (auto _ : state) {
        database::ExcelApplicationComponent application;
        database::ExcelWorkbookComponent workbook;
        if (!database::export_list_view_to_excel(file.string(), application, workbook, list))
            state.SkipWithError("the export failed");
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(file));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_ExportHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
