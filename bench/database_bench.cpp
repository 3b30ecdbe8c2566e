#include "database/barcode_database.h"
#include "database/database_window.h"
#include "platform/program_folder.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

// Speed of the barcode database: adding records, lookups by code through the index, and
// filling the database window's list.

namespace {

using namespace database;

constexpr int kRecords = 100000;

// A scratch folder for the whole run, removed when the program ends.
class BenchFolder {
public:
    BenchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "database-bench-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

const std::filesystem::path& bench_folder() {
    static const BenchFolder folder;
    return folder.path();
}

std::string code_of(int i) {
    return std::to_string(6900000000000LL + i);
}

std::vector<FieldValue> record_of(int i) {
    return {std::string("P") + std::to_string(i),
            code_of(i),
            std::string("EAN-13"),
            std::string("690000"),
            "产品名称" + std::to_string(i),
            std::string("上海"),
            std::string("一级"),
            std::to_string(i % 100),
            std::string("2014年10月5日"),
            std::to_string(i % 50) + ".50",
            i % 3 == 0 ? std::string() : std::to_string(i % 40) + ".00",
            std::string("备注"),
            std::string(),
            i % 2 == 0};
}

const std::string& password() {
    static const std::string value = DatabaseSettings{}.database_password;
    return value;
}

void add_records(const std::filesystem::path& file, int count) {
    RecordFileEngine engine;
    if (!engine.open(file, "data", password()))
        std::abort();
    for (int i = engine.record_count() + 1; i <= count; ++i)
        if (!engine.add_record(record_of(i)))
            std::abort();
}

// The delivered database below the bench's program folder, filled with kRecords records.
void ensure_filled_database() {
    const auto folder = bench_folder();
    if (!make_delivered_files(folder, password()))
        std::abort();
    add_records(barcode_database_file(folder), kRecords);
}

void open_filled_database(RecordFileEngine& engine) {
    ensure_filled_database();
    const auto folder = bench_folder();
    if (!engine.open(barcode_database_file(folder), kBarcodeAlias, password(),
                     {barcode_index_file(folder)}))
        std::abort();
}

void BM_AddRecords(benchmark::State& state) {
    const auto file = bench_folder() / "add.edb";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(file);
        if (!RecordFile::create(file, barcode_fields(), password()))
            std::abort();
        state.ResumeTiming();
        add_records(file, kRecords);
    }
    // Time per added record.
    state.counters["per_record"] =
        benchmark::Counter(kRecords, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AddRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LookupByIndex(benchmark::State& state) {
    RecordFileEngine engine;
    open_filled_database(engine);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, kRecords);
    std::vector<std::string> keys;
    for (int i = 0; i < kRecords; ++i)
        keys.push_back(code_of(pick(random)));
    std::size_t next = 0;
    for (auto _ : state) {
        engine.go_to_first();
        const bool found = engine.find_by_index(keys[next++ % keys.size()]);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(engine.read_field(kCode));
    }
}
BENCHMARK(BM_LookupByIndex)->Iterations(kRecords)->Unit(benchmark::kMicrosecond);

void BM_LoadDatabaseList(benchmark::State& state) {
    ensure_filled_database();
    platform::set_program_folder(bench_folder());
    DatabaseContext context;
    for (auto _ : state) {
        DatabaseWindow* window = load_database_window(context, nullptr);
        if (window == nullptr || window->controls().list->row_count() != kRecords)
            std::abort();
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadDatabaseList)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReadAllRecords(benchmark::State& state) {
    RecordFileEngine engine;
    open_filled_database(engine);
    for (auto _ : state) {
        engine.go_to_first();
        for (int i = 1; i <= engine.record_count(); ++i) {
            for (int p = 1; p <= kBarcodeFieldCount; ++p)
                benchmark::DoNotOptimize(engine.read_field(p));
            engine.skip();
        }
    }
}
BENCHMARK(BM_ReadAllRecords)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
