/*
 * Times the barcode record engine and the windows built on it: adding records, index lookups at
 * random codes, reading every record and filling the database window's list. A second group times
 * sorting with the database replaced, backup, restore, and code queries typed into the query
 * window. Filled databases live in one scratch folder for the whole run, one program folder per
 * record count, and are topped up rather than rebuilt, so later benchmarks reuse what earlier ones
 * filled. The second group shares the 100,000-record folder and adds small picture files to it.
 * The memory benchmarks record the resident peak above the level before each iteration.
 */
#include "bench_folder.h"
#include "database/backup_archive.h"
#include "database/barcode_database.h"
#include "database/database_window.h"
#include "database/query_window.h"
#include "database/restore_archive.h"
#include "database/sort_replacement.h"
#include "platform/program_folder.h"
#include "process_memory.h"

#include <QApplication>
#include <QKeyEvent>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <random>

// Speed of the barcode database: adding records, lookups by code through the index, and
// filling the database window's list.

namespace {

using namespace database;

constexpr int kRecords = 100000;
constexpr int kMillion = 1000000;

// A function-local static, so the folder is made on first use and removed only when the program
// ends.
const std::filesystem::path& bench_folder() {
    static const BenchFolder folder("database-bench");
    return folder.path();
}

std::string code_of(int i) {
    return std::to_string(6900000000000LL + i);
}

// For i = 7 this gives number "P7", code "6900000000007", eighth field "7", price "7.50", eleventh
// field "7.00" and a last field of false. For i = 6 the eleventh field is empty and the last field
// is true.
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

// Read once from the default settings and shared by every create and open.
const std::string& password() {
    static const std::string value = DatabaseSettings{}.database_password;
    return value;
}

// Counting on from the record count already in the file adds only the records beyond it. A
// database filled earlier is therefore topped up, not duplicated, and record i is always
// record_of(i).
void add_records(const std::filesystem::path& file, int count) {
    RecordFileEngine engine;
    if (!engine.open(file, "data", password()))
        std::abort();
    for (int i = engine.record_count() + 1; i <= count; ++i)
        if (!engine.add_record(record_of(i)))
            std::abort();
}

// A program folder with the delivered database filled with `records` records, one folder
// per size for the whole run.
std::filesystem::path filled_program_folder(int records) {
    // The folder is named after the record count, for example "100000" or "1000000".
    const auto folder = bench_folder() / std::to_string(records);
    std::filesystem::create_directories(folder);
    if (!make_delivered_files(folder, password()))
        std::abort();
    add_records(barcode_database_file(folder), records);
    return folder;
}

void open_filled_database(RecordFileEngine& engine, int records) {
    const auto folder = filled_program_folder(records);
    // Opens with the barcode index file so that find_by_index can be used.
    if (!engine.open(barcode_database_file(folder), kBarcodeAlias, password(),
                     {barcode_index_file(folder)}))
        std::abort();
}

void BM_AddRecords(benchmark::State& state) {
    // The file is deleted and created empty before each timed part, so every iteration adds
    // kRecords records to an empty file.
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

// Random codes of the database, the same for every run.
std::vector<std::string> random_codes(int records) {
    // The fixed seed gives the same 100,000 codes on every run, each picking a record between 1
    // and records.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(1, records);
    std::vector<std::string> keys;
    for (int i = 0; i < 100000; ++i)
        keys.push_back(code_of(pick(random)));
    return keys;
}

// One lookup by code through the index at random codes of a database just opened, and with
// `read_record` the reading of every field of the found record, as a window shows it.
void lookups(benchmark::State& state, bool read_record) {
    const int records = static_cast<int>(state.range(0));
    RecordFileEngine engine;
    open_filled_database(engine, records);
    const std::vector<std::string> keys = random_codes(records);
    std::size_t next = 0;
    // With 100,000 iterations, each of the 100,000 keys is used once, and the modulo wraps if more
    // iterations run. Every lookup comes after go_to_first, so each one starts from the same
    // position.
    for (auto _ : state) {
        engine.go_to_first();
        benchmark::DoNotOptimize(engine.find_by_index(keys[next++ % keys.size()]));
        // Field numbers run from 1 to kBarcodeFieldCount and are read after the lookup.
        for (int p = 1; read_record && p <= kBarcodeFieldCount; ++p)
            benchmark::DoNotOptimize(engine.read_field(p));
    }
}

void BM_LookupByIndex(benchmark::State& state) {
    lookups(state, false);
}
BENCHMARK(BM_LookupByIndex)
    ->Arg(kRecords)
    ->Arg(kMillion)
    ->Iterations(100000)
    ->Unit(benchmark::kMicrosecond);

void BM_LookupAndReadRecord(benchmark::State& state) {
    lookups(state, true);
}
BENCHMARK(BM_LookupAndReadRecord)
    ->Arg(kRecords)
    ->Arg(kMillion)
    ->Iterations(100000)
    ->Unit(benchmark::kMicrosecond);

// Opening the database window on `records` records up to the filled list, timed; the peak of
// resident memory above what was resident before, per record.
void load_database_list(benchmark::State& state, int records) {
    // The program folder is pointed at the filled folder for this size before the window is
    // loaded.
    platform::set_program_folder(filled_program_folder(records));
    DatabaseContext context;
    long peak_above = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long before = start_memory_peak();
        state.ResumeTiming();
        // Aborts unless the list shows every record.
        DatabaseWindow* window = load_database_window(context, nullptr);
        if (window == nullptr || window->controls().list->row_count() != records)
            std::abort();
        // Measuring, deleting the window and closing the engine's files are untimed, so each
        // iteration opens the database afresh.
        state.PauseTiming();
        peak_above = std::max(peak_above, peak_resident_bytes() - before);
        delete window;
        context.engine.close_all();
        state.ResumeTiming();
    }
    // For example, a peak 50,000,000 bytes above the start over 100,000 records gives 500 bytes
    // per record.
    state.counters["bytes_per_record"] = static_cast<double>(peak_above) / records;
}

// The first window of the process: forms, fonts and styles are loaded for the first time.
void BM_LoadDatabaseListCold(benchmark::State& state) {
    // The static flag and the empty top-level list let this run only as the first window. A second
    // run, or any window already present, is reported as skipped.
    static bool ran = false;
    if (ran || !QApplication::topLevelWidgets().isEmpty()) {
        state.SkipWithError("not the first window of the process");
        return;
    }
    ran = true;
    load_database_list(state, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_LoadDatabaseListCold)->Arg(kRecords)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadDatabaseListWarm(benchmark::State& state) {
    load_database_list(state, static_cast<int>(state.range(0)));
}
// Three iterations at 100,000 records, and one at a million.
BENCHMARK(BM_LoadDatabaseListWarm)->Arg(kRecords)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDatabaseListWarm)->Arg(kMillion)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ReadAllRecords(benchmark::State& state) {
    RecordFileEngine engine;
    open_filled_database(engine, kRecords);
    for (auto _ : state) {
        engine.go_to_first();
        // Walks the file in order with skip, reading every field of each record.
        for (int i = 1; i <= engine.record_count(); ++i) {
            for (int p = 1; p <= kBarcodeFieldCount; ++p)
                benchmark::DoNotOptimize(engine.read_field(p));
            engine.skip();
        }
    }
}
BENCHMARK(BM_ReadAllRecords)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

// Sorting, backup, restore and the query window, over the same 100,000 records.
namespace {

// The program folder of the sort, backup, restore and query benchmarks: kRecords records.
const std::filesystem::path& tools_folder() {
    // The same folder the first group fills for kRecords, made on first use.
    static const std::filesystem::path folder = filled_program_folder(kRecords);
    return folder;
}

constexpr int kBackupPictures = 100;
constexpr int kQueryPictures = 1000;

// Picture names are codes past the last record: i = 0 gives 6900000100001.jpg. Each file is 2,000
// copies of the byte i. Pictures 0 to 99 for the backup and 100 to 999 for the query make 1,000 in
// all.
void write_small_pictures(int from, int to) {
    const auto folder = picture_folder(tools_folder());
    for (int i = from; i < to; ++i)
        std::ofstream(folder / (code_of(kRecords + 1 + i) + ".jpg"), std::ios::binary)
            << std::string(2000, static_cast<char>(i));
}

// Passes the index file along with the product name field, the direction and the password.
SortRequest sort_request(bool ascending) {
    return {"产品名称", ascending, password(), {barcode_index_file(tools_folder())}};
}

void BM_SortReplaceAndReopen(benchmark::State& state) {
    RecordFileEngine engine;
    open_filled_database(engine, kRecords);
    // The direction flips every iteration, starting descending, so two sorts in a row never ask
    // for the same order.
    bool ascending = false;
    for (auto _ : state) {
        if (sort_barcode_database(engine, tools_folder(), sort_request(ascending)) !=
            SortOutcome::kSorted)
            std::abort();
        ascending = !ascending;
    }
}
BENCHMARK(BM_SortReplaceAndReopen)->Iterations(3)->Unit(benchmark::kMillisecond);

// The whole sort handler: the list is refilled in the new order.
void BM_SortHandlerWithReload(benchmark::State& state) {
    platform::set_program_folder(tools_folder());
    DatabaseContext context;
    DatabaseWindow* window = load_database_window(context, nullptr);
    if (window == nullptr)
        std::abort();
    bool ascending = true;
    for (auto _ : state) {
        // Drives the sort through the window: open the sort window, choose the product name, set
        // the direction and press OK. The combo index is the field number minus one.
        window->on_database_sort_clicked();
        SortWindow* sort = window->sort_window();
        sort->field_combo()->setCurrentIndex(kProductName - 1);
        (ascending ? sort->ascending_radio() : sort->descending_radio())->setChecked(true);
        sort->on_sort_ok_clicked();
        ascending = !ascending;
        state.PauseTiming();
        // Runs the deletions deferred during the handler, untimed, before the next iteration opens
        // the sort window again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    delete window;
}
BENCHMARK(BM_SortHandlerWithReload)->Iterations(2)->Unit(benchmark::kMillisecond);

std::filesystem::path backup_file() {
    return tools_folder() / "backups" / "20261213.Ebak";
}

void BM_Backup(benchmark::State& state) {
    write_small_pictures(0, kBackupPictures);
    // The backups folder is made once, and each iteration writes to the same file name.
    std::filesystem::create_directories(backup_file().parent_path());
    for (auto _ : state)
        if (write_backup(ZipFacility(), tools_folder(), backup_file()) != ZipFacility::kDone)
            std::abort();
}
BENCHMARK(BM_Backup)->Iterations(3)->Unit(benchmark::kMillisecond);

// Until the files are in place and the database is open again.
void BM_RestoreAndReopen(benchmark::State& state) {
    // Reuses BM_Backup's archive when it exists, and otherwise writes one first.
    if (!std::filesystem::exists(backup_file()) &&
        write_backup(ZipFacility(), tools_folder(), backup_file()) != ZipFacility::kDone)
        std::abort();
    for (auto _ : state) {
        if (restore_backup(ZipFacility(), tools_folder(), backup_file(), DatabaseSettings{}) !=
            ZipFacility::kDone)
            std::abort();
        RecordFileEngine engine;
        // Reopening goes through open_filled_database, which also tops the database up to kRecords
        // records before the count is checked.
        open_filled_database(engine, kRecords);
        if (engine.record_count() != kRecords)
            std::abort();
    }
}
BENCHMARK(BM_RestoreAndReopen)->Iterations(3)->Unit(benchmark::kMillisecond);

// 13 digit keys and Enter sent to the window, until the record shows.
void query_code(QueryWindow& window, const std::string& code) {
    QWidget* box = window.controls().number_edit;
    for (char digit : code + "\r") {
        // Digit keys are sent with their character code, which matches Qt's key values for '0' to
        // '9', and the carriage return becomes Key_Return. Only key presses are sent,
        // synchronously.
        const int key = digit == '\r' ? static_cast<int>(Qt::Key_Return) : digit;
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar::fromLatin1(digit)));
        QApplication::sendEvent(box, &press);
    }
    // An empty product number label means the query showed no record.
    if (window.controls().product_number_label->text().isEmpty())
        std::abort();
}

void run_query_bench(benchmark::State& state, bool with_picture) {
    platform::set_program_folder(tools_folder());
    write_small_pictures(kBackupPictures, kQueryPictures);
    // Record 50,000. Its own picture is deleted first, so only the benchmark with a picture finds
    // one.
    const int record = kRecords / 2;
    const auto jpeg = picture_folder(tools_folder()) / (code_of(record) + ".jpg");
    std::filesystem::remove(jpeg);
    if (with_picture) {
        // A 266 by 186 picture of one colour, saved as JPEG under the record's code.
        QImage picture(266, 186, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        if (!picture.save(QString::fromStdString(jpeg.string()), "JPEG"))
            std::abort();
    }
    DatabaseContext context;
    QueryWindow* window = load_query_window(context, nullptr);
    if (window == nullptr)
        std::abort();
    for (auto _ : state)
        query_code(*window, code_of(record));
    delete window;
    std::filesystem::remove(jpeg);
}

void BM_QueryCodeWithoutPicture(benchmark::State& state) {
    run_query_bench(state, false);
}
BENCHMARK(BM_QueryCodeWithoutPicture)->Iterations(2000)->Unit(benchmark::kMicrosecond);

void BM_QueryCodeWithJpeg(benchmark::State& state) {
    run_query_bench(state, true);
}
BENCHMARK(BM_QueryCodeWithJpeg)->Iterations(2000)->Unit(benchmark::kMicrosecond);

} // namespace
