/*
 * Times two database paths over 100,000 records: the batch add run through the main window's real
 * button handler, and field searches in the database window. Each batch add builds its own program
 * folder, generates the codes and scripts the password outside the timing, so only the add click
 * is measured. The searches share one fixture that fills the barcode database directly through the
 * record engine and loads the window once. Each search benchmark then sets the fuzzy check box,
 * repeats one search and checks the listed rows against the expected hit count.
 */
#include "common/open_windows.h"
#include "database/admin_database.h"
#include "database/barcode_database.h"
#include "database/database_window.h"
#include "generation/main_window.h"
#include "generation/program_globals.h"
#include "platform/program_folder.h"
#include "platform/scripted_dialog_host.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

// Speed of the batch add through the main window's "加入条码库" and of the field searches of the
// database window, each over 100,000 records.

namespace {

using namespace database;

constexpr int kRecords = 100000;

// A fresh program folder with the delivered empty database and an administrator file.
class ProgramFolder {
public:
    // Makes a unique temporary folder and points the program folder at it before any file is made.
    // It then writes the delivered files and the administrator database with default settings. Any
    // failure aborts the whole benchmark program.
    ProgramFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "admin-bench-XXXXXX");
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
        platform::set_program_folder(path_);
        RecordFileEngine engine;
        if (!make_delivered_files(path_, settings_.database_password) ||
            !create_admin_database(engine, path_, settings_))
            std::abort();
    }
    // The program folder is reset to an empty path before the folder and everything in it are
    // removed, with removal errors ignored.
    ~ProgramFolder() {
        platform::set_program_folder({});
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    DatabaseSettings settings_;
};

// Null when no window of that name is open, or when the one found is not a DatabaseWindow.
DatabaseWindow* open_database_window() {
    return qobject_cast<DatabaseWindow*>(common::find_open_window("DatabaseWindow"));
}

// 100,000 checked new codes of one "生成", added through the real handler with the password
// scripted, until the database window is enabled again with every row and record.
void batch_add_100000_codes(benchmark::State& state) {
    // Everything before the add click is untimed, and each iteration makes a new folder and new
    // globals, so the add always starts from the empty delivered database.
    for (auto _ : state) {
        state.PauseTiming();
        ProgramFolder folder;
        generation::init_globals();
        platform::ScopedScriptedDialogs dialogs;
        auto window = std::make_unique<generation::MainWindow>();
        generation::MainControls& c = window->controls();
        window->show();
        c.pages->setCurrentIndex(1);
        c.start_edit->setText("690123400000");
        c.count_edit->setText("100000");
        c.generate_button->click();
        // Queued before the click, so the password box the handler shows is answered with the
        // default login password.
        dialogs->passwords.push_back(DatabaseSettings{}.default_login_password);
        state.ResumeTiming();

        c.batch_add_button->click();

        state.PauseTiming();
        DatabaseWindow* database = open_database_window();
        RecordFileEngine& engine = generation::globals().g_database.engine;
        engine.set_current_database(kBarcodeAlias);
        // After the engine is switched to the barcode alias, the check covers both the window's
        // list and the engine's record count.
        if (database == nullptr || !database->isEnabled() ||
            database->controls().list->row_count() != kRecords || engine.record_count() != kRecords)
            state.SkipWithError("the add did not store and list 100,000 codes");
        // The database window is deleted before the main window, and the globals are released, all
        // outside the timing.
        delete database;
        window.reset();
        generation::release_globals();
        state.ResumeTiming();
    }
}
BENCHMARK(batch_add_100000_codes)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Records whose product name repeats every 100 records (1,000 hits for each name, in mixed
// case) and whose retail price is empty in every third record.
std::vector<FieldValue> record_of(int i) {
    // For i = 7 the name is "Name7" (odd i) and the price is "3.50". For i = 8 the name is
    // "NAME8", and for i = 9 the price is empty. Records 1 to 100,000 hold 33,333 multiples of 3.
    return {std::string("P") + std::to_string(i),
            std::to_string(6900000000000LL + i),
            std::string("EAN-13"),
            std::string(),
            (i % 2 ? "Name" : "NAME") + std::to_string(i % 100),
            std::string("上海"),
            std::string(),
            std::string(),
            std::string("2026年12月13日"),
            i % 3 == 0 ? std::string() : std::string("3.50")};
}

class SearchFixture : public benchmark::Fixture {
public:
    // SetUp can be called again on the same fixture object, and the window_ check fills the
    // database and loads the window only on the first call. Records are written through a separate
    // engine, which is closed before the window opens the file.
    void SetUp(const benchmark::State&) override {
        if (window_ != nullptr)
            return;
        folder_ = std::make_unique<ProgramFolder>();
        RecordFileEngine filler;
        if (!filler.open(barcode_database_file(folder_->path()), kBarcodeAlias,
                         context_.settings.database_password))
            std::abort();
        for (int i = 1; i <= kRecords; ++i)
            if (!filler.add_record(record_of(i)))
                std::abort();
        filler.close_all();
        window_ = load_database_window(context_, nullptr);
        if (window_ == nullptr)
            std::abort();
    }

    // A hits of 0 skips the count check, so a search expected to find nothing is timed but its
    // list is not verified.
    void search(benchmark::State& state, const char* field, const std::string& text, bool fuzzy,
                int hits) {
        window_->controls().fuzzy_search_check->setChecked(fuzzy);
        for (auto _ : state)
            window_->search_records_by_field(field, text);
        const int listed = window_->controls().list->row_count();
        if (hits > 0 && listed != hits)
            state.SkipWithError("the search did not list its hits");
        state.counters["hits"] = hits;
    }

    platform::ScopedScriptedDialogs dialogs_;
    DatabaseContext context_;
    std::unique_ptr<ProgramFolder> folder_;
    DatabaseWindow* window_ = nullptr;
};

// The records with i % 100 == 7 are all odd, so all 1,000 of them are named exactly "Name7".
BENCHMARK_F(SearchFixture, exact_1000_hits)(benchmark::State& state) {
    search(state, "产品名称", "Name7", false, 1000);
}
BENCHMARK_F(SearchFixture, fuzzy_1000_hits)(benchmark::State& state) {
    // The records with i % 100 == 8 are even and named "NAME8", so the 1,000 hits expected here
    // need the fuzzy search to match across case.
    search(state, "产品名称", "name8", true, 1000);
}
BENCHMARK_F(SearchFixture, no_hits)(benchmark::State& state) {
    search(state, "产品名称", "nothing", false, 0);
}
BENCHMARK_F(SearchFixture, missing_price_a_third)(benchmark::State& state) {
    // The empty text searches the retail price. kRecords / 3 is 33,333, the number of records with
    // i divisible by 3.
    search(state, "零售价格", "", false, kRecords / 3);
}

} // namespace
