#include "data_folder_fixture.h"
#include "started_generator.h"
#include "support/program_copy.h"

#include <gtest/gtest.h>
#include <iostream>

namespace database::testing {
namespace {

namespace fs = std::filesystem;
using test_support::write_file;

// What stands under "data", "data.checked" or "data.replaced" when the generator starts.
enum class Plant { kNothing, kOpens, kEmptyFolder, kGarbage, kPlainFile, kDanglingLink };

// Where the data folder after the start comes from.
enum class Data {
    kData,     // the folder that opened as "data"
    kChecked,  // the one that opened as "data.checked"
    kReplaced, // the one that opened as "data.replaced"
    kAsPlanted // none opened: "data" is as it was planted
};

class StartUpRecovery : public ::testing::Test {
protected:
    void SetUp() override {
        // A data folder of its own records and login for each name, so that the one put in
        // place shows where it came from.
        struct Made {
            Data name;
            int records;
            long long first_code;
        };
        for (const Made& made :
             {Made{Data::kData, 2, 6901234567000}, Made{Data::kChecked, 3, 6970000000000},
              Made{Data::kReplaced, 4, 6950000000000}}) {
            const fs::path folder = scratch_ / ("source " + std::to_string(made.records));
            const std::string login = "login " + std::to_string(made.records);
            make_program_folder(folder, settings_, numbered_records(made.records, made.first_code),
                                login);
            sources_[made.name] = {
                folder / "data", stored_column(folder, settings_.database_password, kCode), login};
        }
    }

    fs::path data() const { return program_ / "data"; }

    void plant(Plant plant, Data name, const fs::path& path) {
        switch (plant) {
        case Plant::kNothing:
            return;
        case Plant::kOpens:
            fs::copy(sources_[name].folder, path, fs::copy_options::recursive);
            return;
        case Plant::kEmptyFolder:
            fs::create_directory(path);
            return;
        case Plant::kGarbage:
            fs::create_directories(path / "pic");
            write_file(path / "data.edb", "garbage");
            write_file(path / "admin.edb", "garbage");
            write_file(path / "pic" / "6901234567000.jpg", "a picture");
            return;
        case Plant::kPlainFile:
            write_file(path, "a plain file");
            return;
        case Plant::kDanglingLink:
            fs::create_directory_symlink(scratch_ / "nowhere", path);
            return;
        }
    }

    // Each planted path with the files below it, as the test can see them without opening.
    std::map<std::string, std::map<std::string, std::string>> planted_files() const {
        std::map<std::string, std::map<std::string, std::string>> planted;
        for (const std::string name : {"data", "data.checked", "data.replaced"}) {
            const auto status = fs::symlink_status(program_ / name);
            if (fs::is_directory(status))
                planted[name] = files_of(program_ / name);
            else if (fs::exists(status))
                planted[name] = {{"", fs::is_symlink(status) ? "link" : "file"}};
        }
        return planted;
    }

    struct Source {
        fs::path folder;
        std::vector<std::string> codes;
        std::string login;
    };

    test_support::ScratchFolder scratch_;
    test_support::ProgramCopy program_{scratch_ / "program"};
    DatabaseSettings settings_;
    std::map<Data, Source> sources_;
};

// The start keeps the first of "data", "data.checked" and "data.replaced" that opens (its
// barcode database with its key and index, its administrator database with its key) and
// deletes another only once that one is the data; while none opens, no folder goes. Links and
// plain files under the two other names never hold the data and go.
TEST_F(StartUpRecovery, KeepsTheFirstFolderThatOpensAndDeletesNoOtherBefore) {
    struct Case {
        Plant data, checked, replaced;
        Data expected;
        std::vector<std::string> beside; // what stands beside "data" afterwards
    };
    using P = Plant;
    const std::vector<std::string> both{"data.checked", "data.replaced"};
    const Case cases[] = {
        // The old folder beside something named "data" that holds no data.
        /* 0*/ {P::kPlainFile, P::kNothing, P::kOpens, Data::kReplaced, {}},
        /* 1*/ {P::kEmptyFolder, P::kNothing, P::kOpens, Data::kReplaced, {}},
        /* 2*/ {P::kDanglingLink, P::kNothing, P::kOpens, Data::kReplaced, {}},
        /* 3*/ {P::kGarbage, P::kNothing, P::kOpens, Data::kReplaced, {}},
        // The old folder beside a checked folder that holds no data.
        /* 4*/ {P::kNothing, P::kEmptyFolder, P::kOpens, Data::kReplaced, {}},
        /* 5*/ {P::kNothing, P::kGarbage, P::kOpens, Data::kReplaced, {}},
        /* 6*/ {P::kNothing, P::kPlainFile, P::kOpens, Data::kReplaced, {}},
        /* 7*/ {P::kNothing, P::kDanglingLink, P::kOpens, Data::kReplaced, {}},
        // What a swap cut off leaves: undone before "data" moved aside, finished after.
        /* 8*/ {P::kOpens, P::kOpens, P::kNothing, Data::kData, {}},
        /* 9*/ {P::kNothing, P::kOpens, P::kOpens, Data::kChecked, {}},
        /*10*/ {P::kOpens, P::kNothing, P::kOpens, Data::kData, {}},
        /*11*/ {P::kOpens, P::kGarbage, P::kEmptyFolder, Data::kData, {}},
        /*12*/ {P::kOpens, P::kPlainFile, P::kDanglingLink, Data::kData, {}},
        // "data" holds no data, the checked folder does.
        /*13*/ {P::kGarbage, P::kOpens, P::kNothing, Data::kChecked, {}},
        /*14*/ {P::kEmptyFolder, P::kOpens, P::kOpens, Data::kChecked, {}},
        // None opens.
        /*15*/ {P::kEmptyFolder, P::kGarbage, P::kGarbage, Data::kAsPlanted, both},
        /*16*/ {P::kNothing, P::kEmptyFolder, P::kGarbage, Data::kAsPlanted, both},
        /*17*/ {P::kNothing, P::kDanglingLink, P::kPlainFile, Data::kAsPlanted, {}},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        for (const std::string& name : left_beside_data(program_.path()))
            fs::remove_all(program_ / name);
        fs::remove_all(data());
        plant(c.data, Data::kData, data());
        plant(c.checked, Data::kChecked, program_ / "data.checked");
        plant(c.replaced, Data::kReplaced, program_ / "data.replaced");
        const auto planted = planted_files();

        EXPECT_TRUE(start_generator(program_.path(), scratch_ / "log").stopped);

        EXPECT_EQ(left_beside_data(program_.path()), c.beside);
        if (c.expected == Data::kAsPlanted) {
            // Every folder stays as it was planted; only links and plain files beside go.
            auto kept = planted;
            for (const std::string name : {"data.checked", "data.replaced"})
                if (kept.count(name) && kept.at(name).count(""))
                    kept.erase(name);
            EXPECT_EQ(planted_files(), kept);
            continue;
        }
        const Source& source = sources_[c.expected];
        EXPECT_EQ(stored_column(program_.path(), settings_.database_password, kCode), source.codes);
        EXPECT_EQ(accepted_login(program_.path(), settings_, {"login 2", "login 3", "login 4"}),
                  source.login);
    }
}

// The first write into the sort's log: the sort has then written part of its file.
long first_write_into_sort_log(const test_support::FaultRun& run, const fs::path& data) {
    for (const test_support::FaultCall& call : run.calls)
        if (call.kind == test_support::FaultCall::Kind::kTakesSpace &&
            call.path == fs::canonical(data) / "Dtemp.edb.part-wal" &&
            call.call.find("write") != std::string::npos)
            return call.point;
    return 0;
}

std::vector<std::string> sort_files(const fs::path& data) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data))
        if (entry.path().filename().string().rfind("Dtemp", 0) == 0)
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A sort killed while it writes its file through the window: the next start removes what it
// left, and of the folders beside "data" only those that a restore set aside, never one a
// user named so.
TEST_F(StartUpRecovery, RemovesWhatAKilledSortLeftAndOnlyTheFoldersARestoreSetAside) {
    namespace steps = test_support::user_steps;
    const std::vector<std::string> sort{steps::click("SplashWindow"),
                                        steps::click("MainWindow", "超级按钮4"),
                                        steps::password("login 2"),
                                        steps::rows("DatabaseWindow", "超级列表框1", 2),
                                        steps::click("DatabaseWindow", "按钮5"),
                                        steps::choose("SortWindow", "组合框1", "条码号码"),
                                        steps::click("SortWindow", "按钮1"),
                                        steps::closed("SortWindow"),
                                        steps::report("sorted")};
    fs::remove_all(data());
    plant(Plant::kOpens, Data::kData, data());
    const test_support::KeyboardUser counted(scratch_ / "counted", sort);
    const long kill_at =
        first_write_into_sort_log(run_generator_until(program_.path(), counted, "sorted"), data());
    ASSERT_GT(kill_at, 0);

    fs::remove_all(data());
    plant(Plant::kOpens, Data::kData, data());
    const test_support::KeyboardUser killed(scratch_ / "killed", sort);
    ASSERT_TRUE(run_generator_until(program_.path(), killed, "sorted", {},
                                    test_support::Fault::kKill, kill_at)
                    .killed);
    ASSERT_EQ(sort_files(data()),
              (std::vector<std::string>{"Dtemp.edb.part", "Dtemp.edb.part-wal"}));
    for (const std::string name : {"data.removed.keep", "data.removed.7"}) {
        fs::create_directory(program_ / name);
        write_file(program_ / name / "kept.txt", "a user's");
    }

    EXPECT_TRUE(start_generator(program_.path(), scratch_ / "log").stopped);
    EXPECT_EQ(sort_files(data()), std::vector<std::string>{});
    EXPECT_EQ(left_beside_data(program_.path()), std::vector<std::string>{"data.removed.keep"});
    EXPECT_EQ(test_support::read_file(program_ / "data.removed.keep" / "kept.txt"), "a user's");
    EXPECT_EQ(stored_column(program_.path(), settings_.database_password, kCode),
              sources_[Data::kData].codes);
}

} // namespace
} // namespace database::testing
