#include "installer/folder_tree.h"
#include "installer/package_writer.h"
#include "installer/wendrel_runs.h"
#include "support/scratch_folder.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;
using test_support::Fault;
using test_support::FaultRun;
using test_support::folder_tree;
using test_support::read_file;
using test_support::TestPackage;
using test_support::write_file;
using Tree = std::map<std::string, std::string>;

// A small fixture keeps the sweep short: every change point costs a few runs of the wizard.
TestPackage two_files() {
    TestPackage p;
    p.uninstall_support = true;
    p.files = {{.name = "a.txt", .content = "old a"}};
    return p;
}

// Replaces the file, the uninstaller and the list, and brings a file in a folder of its own.
TestPackage their_next_version() {
    TestPackage p;
    p.uninstall_support = true;
    p.files = {{.name = "a.txt", .content = "new a"}, {.name = "bin\\c.sh", .content = "c"}};
    return p;
}

// The user's next run into the folder fails at its first record: what is left afterwards is
// what its recovery made of the folder.
TestPackage failing_installation() {
    return test_support::failing_at_first_record();
}

bool holds_staging_folder(const Tree& tree) {
    return std::any_of(tree.begin(), tree.end(),
                       [](const auto& entry) { return entry.first.rfind(".wendrel-", 0) == 0; });
}

// The changes a run makes before it makes its own staging folder: its recovery of what an
// earlier run left.
long recovery_changes(const FaultRun& run) {
    for (const test_support::FaultCall& call : run.calls)
        if (call.call == "mkdtemp")
            return call.point - 1;
    return run.changes();
}

// Real wizards install the next version over an earlier one, cut short at every change they
// make to the installation folder: killed there, or finding the disk full from there on.
// Whatever the next run then finds, afterwards the folder is exactly as before or exactly
// installed, holds no staging folder, and its uninstall records name exactly its files.
class InstallationFaults : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(source());
        current_ = std::make_unique<test_support::CurrentFolder>(source());
        ASSERT_EQ(install(earlier_version(), "old uninstaller").exit_code, 0);
        ASSERT_TRUE(wendrel_.take_boxes().empty());
        before_ = folder_tree(product());
        counted_ = install(next_version(), "new uninstaller");
        ASSERT_TRUE(wendrel_.take_boxes().empty());
        installed_ = folder_tree(product());
        ASSERT_NE(installed_, before_);
        for (const Tree* tree : {&installed_, &before_}) {
            put(*tree);
            expect_records_name_the_files();
        }
    }

    virtual TestPackage earlier_version() const { return two_files(); }
    virtual TestPackage next_version() const { return their_next_version(); }
    virtual fs::path home() const { return scratch_ / "account"; }
    fs::path source() const { return scratch_ / "source"; }
    fs::path product() const { return home() / "测试产品"; }

    FaultRun install(const TestPackage& package, const std::string& uninstaller,
                     Fault fault = Fault::kNone, long at = 0) {
        write_file(source() / "uninstall.exe", uninstaller);
        write_package(scratch_ / "package.dat", package);
        fs::create_directories(product());
        return wendrel_.run(scratch_ / "package.dat", product(),
                            {.fault = fault, .at = at, .environment = {{"HOME", home().string()}}});
    }

    void put(const Tree& tree) { test_support::make_tree(product(), tree); }

    void expect_records_name_the_files() {
        const std::vector<std::string> records =
            test_support::uninstall_records(product() / "uninstall.ini");
        std::set<std::string> present;
        for (const auto& entry : folder_tree(product()))
            present.insert((product() / entry.first).string());
        EXPECT_EQ(std::set<std::string>(records.begin(), records.end()), present);
    }

    // The folder as before or as installed, and no staging folder.
    bool expect_whole() {
        const Tree now = folder_tree(product());
        EXPECT_FALSE(holds_staging_folder(now));
        const bool whole = now == before_ || now == installed_;
        EXPECT_TRUE(whole) << describe(now);
        return whole;
    }

    // What the next run leaves of the folder that a fault left.
    FaultRun expect_settled_by_the_next_run() {
        const FaultRun next = install(failing_installation(), "");
        EXPECT_EQ(next.exit_code, 0);
        EXPECT_EQ(wendrel_.take_boxes(), test_support::first_record_failure(product()));
        expect_whole();
        return next;
    }

    static std::string describe(const Tree& tree) {
        std::string text;
        for (const auto& [relative, bytes] : tree)
            text += relative + " = " + (bytes.size() < 40 ? bytes : "...") + "\n";
        return text;
    }

    test_support::ScratchFolder scratch_;
    test_support::WendrelRuns wendrel_{scratch_.path()};
    std::unique_ptr<test_support::CurrentFolder> current_;
    Tree before_;
    Tree installed_;
    FaultRun counted_;
};

// The sweep is parted into shards that run side by side, each taking every kShards-th point.
constexpr long kShards = 4;

class KilledInstallation : public InstallationFaults, public ::testing::WithParamInterface<long> {};

// Killed before each of its changes, the installation is settled by the next run; that
// recovery, killed in turn before each of its own changes, is settled by the run after it.
TEST_P(KilledInstallation, IsSettledByTheNextRunEvenWhenThatIsKilledToo) {
    const long changes = counted_.changes();
    ASSERT_GT(changes, 20);
    long points = 0, recovery_points = 0;
    for (long at = 1 + GetParam(); at <= changes; at += kShards) {
        SCOPED_TRACE("installation killed before change " + std::to_string(at));
        put(before_);
        ASSERT_TRUE(install(next_version(), "new uninstaller", Fault::kKill, at).killed);
        const Tree left = folder_tree(product());
        const FaultRun next = expect_settled_by_the_next_run();
        ++points;
        // The next run's own installation is the same every time: its changes are killed at
        // the first point only, where it has nothing to recover.
        const long recovery = at == 1 ? next.changes() : recovery_changes(next);
        if (at != 1 && !holds_staging_folder(left)) {
            EXPECT_EQ(recovery, 0);
        }
        for (long recovery_at = 1; recovery_at <= recovery; ++recovery_at) {
            SCOPED_TRACE("next run killed before change " + std::to_string(recovery_at));
            put(left);
            EXPECT_TRUE(install(failing_installation(), "", Fault::kKill, recovery_at).killed);
            wendrel_.take_boxes();
            expect_settled_by_the_next_run();
            ++recovery_points;
        }
    }
    std::cout << "shard " << GetParam() << " of " << changes << " changes: " << points
              << " installation kills and " << recovery_points << " recovery kills settled\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, KilledInstallation, ::testing::Range(0L, kShards));

// From each space-taking call on, every one fails for lack of space: the installation stops
// with its box and leaves the folder as before, or it is whole and says nothing.
TEST_F(InstallationFaults, ADiskFullFromAnyWriteOnLeavesTheFolderWhole) {
    const long writes = counted_.space_calls();
    ASSERT_GT(writes, 10);
    for (long at = 1; at <= writes; ++at) {
        SCOPED_TRACE("disk full from write " + std::to_string(at));
        put(before_);
        const FaultRun full = install(next_version(), "new uninstaller", Fault::kNoSpace, at);
        EXPECT_FALSE(full.killed);
        EXPECT_EQ(full.exit_code, 0);
        const std::vector<std::string> boxes = wendrel_.take_boxes();
        if (expect_whole()) {
            EXPECT_EQ(boxes.size(), folder_tree(product()) == before_ ? 1u : 0u);
        }
    }
    std::cout << writes << " writes filled\n";
}

// The same on a real small disk, filled but for 0, 1, 2 ... pages until the installation
// fits.
class FilledDisk : public InstallationFaults {
protected:
    explicit FilledDisk(std::uint64_t bytes = 1 << 20) : disk_(scratch_ / "disk", bytes) {}

    void SetUp() override {
        if (!disk_.mounted())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        InstallationFaults::SetUp();
    }
    fs::path home() const override { return disk_.path() / "account"; }

    // The installation with this much space free: true when it fitted. Either way the
    // folder is whole, with a box when it stayed as before.
    bool install_with_pages_free(std::uint64_t pages) {
        SCOPED_TRACE(std::to_string(pages) + " pages free");
        put(before_);
        disk_.leave_free(pages * kPage);
        const FaultRun run = install(next_version(), "new uninstaller");
        disk_.free_filler();
        EXPECT_EQ(run.exit_code, 0);
        const std::vector<std::string> boxes = wendrel_.take_boxes();
        const bool fitted = expect_whole() && folder_tree(product()) == installed_;
        EXPECT_EQ(boxes.size(), fitted ? 0u : 1u);
        return fitted;
    }

    static constexpr std::uint64_t kPage = 4096;
    test_support::SmallDisk disk_;
};

TEST_F(FilledDisk, AtEveryFillLevelTheFolderStaysWhole) {
    std::uint64_t pages = 0;
    while (!install_with_pages_free(pages) && !HasFailure())
        ASSERT_LT(++pages, 64u);
    std::cout << pages << " fill levels left the folder as before\n";
}

// Many replaced files make a journal of several pages: the disk fills while the move is
// journalled and while the list is written.
TestPackage many_files(const std::string& content) {
    TestPackage p;
    p.uninstall_support = true;
    for (int i = 0; i < 200; ++i)
        p.files.push_back({.name = "一个名字长一些的文件-" + std::to_string(i) + ".txt",
                           .content = content + std::to_string(i)});
    return p;
}

class FilledDiskUnderManyFiles : public FilledDisk {
protected:
    FilledDiskUnderManyFiles() : FilledDisk(8 << 20) {}
    TestPackage earlier_version() const override { return many_files("old "); }
    TestPackage next_version() const override { return many_files("new "); }
};

TEST_F(FilledDiskUnderManyFiles, FullJustShortOfTheNeedLeavesEveryOldFile) {
    // The least room the installation needs, found by halving.
    std::uint64_t too_little = 0, enough = disk_.free_bytes() / kPage;
    while (enough - too_little > 1 && !HasFailure()) {
        const std::uint64_t middle = (too_little + enough) / 2;
        (install_with_pages_free(middle) ? enough : too_little) = middle;
    }
    // Just short of it the move, its journal and the list are what fail.
    for (std::uint64_t short_by = 1; short_by <= 6 && !HasFailure(); ++short_by)
        EXPECT_FALSE(install_with_pages_free(enough - short_by));
}

} // namespace
