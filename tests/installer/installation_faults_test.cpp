#include "installer/folder_tree.h"
#include "installer/package_writer.h"
#include "installer/wendrel_runs.h"
#include "platform/registry.h"
#include "support/scratch_folder.h"
#include "support/small_disk.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>

namespace {

namespace fs = std::filesystem;
using test_support::AccountTree;
using test_support::Fault;
using test_support::FaultCall;
using test_support::FaultRun;
using test_support::read_file;
using test_support::TestPackage;
using test_support::write_file;

// Every step the installation has: a main program, a script, a control, a file from the
// current folder, the product's own uninstaller, the font, a part B tree, a program group with
// the main program, a desktop shortcut and uninstall support; the file types come with every
// installation. The versions differ in every file's bytes.
TestPackage full_product(const std::string& version) {
    TestPackage p;
    p.uninstall_support = true;
    p.start_menu_shortcuts = true;
    p.main_shortcut = true;
    p.desktop_shortcut = true;
    p.shortcuts = {{"测试组", "测试组", 0}, {"测试组\\程序", "ostrane.exe", 1}};
    p.files = {
        {.kind = 2, .name = "ostrane.exe", .content = "#!/bin/sh\necho " + version + "\n"},
        {.name = "bin\\run.sh", .content = "#!/bin/sh\necho run " + version + "\n"},
        {.kind = 6, .name = "ctl.ocx", .info = "控件" + version + "#1", .content = "OCX" + version},
        {.name = "readme.txt", .from_current_folder = true},
        {.name = "OstraneUN.exe", .content = "product uninstaller " + version},
        {.name = "Ocrb10n.ttf", .content = "OCR-B " + version},
    };
    p.nodes = {{0, false, "文档", ""}, {1, true, "说明.txt", "part B " + version}};
    return p;
}

// The user's next run fails at its first record: what is left afterwards is what its
// start-up made of what a fault left.
TestPackage failing_installation() {
    return test_support::failing_at_first_record();
}

// The user's own entries beside the installer's: 81 lines of associations in both groups.
std::string users_mimeapps_list() {
    std::string text = "[Default Applications]\n";
    for (int i = 0; i < 40; ++i)
        text += "text/x-user-" + std::to_string(i) + "=user-" + std::to_string(i) + ".desktop\n";
    text += "[Added Associations]\n";
    for (int i = 0; i < 39; ++i)
        text += "image/x-user-" + std::to_string(i) + "=viewer.desktop;\n";
    return text;
}

// The places of one account below a root: the home (installation folder, desktop), the data
// folder (menu, file types, fonts, registry, the installer's journal) with the configuration
// (mimeapps.list) below it, and the folder the wizard is started from. Temporary, runtime and
// cache folders lie beside them, watched but not compared.
struct Account {
    fs::path root;
    fs::path home() const { return root / "account"; }
    fs::path product() const { return home() / "测试产品"; }
    fs::path data() const { return root / "userdata"; }
    fs::path config() const { return data() / "home" / ".config"; }
    fs::path registry() const { return data() / "wendrel" / "registry"; }
    fs::path source() const { return root / "source"; }

    static const std::vector<std::string>& places() {
        static const std::vector<std::string> kPlaces = {"account", "userdata", "source"};
        return kPlaces;
    }
    AccountTree tree() const { return test_support::account_tree(root, places()); }
    void put(const AccountTree& tree) const {
        test_support::make_account_tree(root, places(), tree);
    }
    test_support::Environment environment() const {
        return {{"HOME", home().string()},
                {"XDG_DATA_HOME", data().string()},
                {"XDG_CONFIG_HOME", config().string()},
                {"XDG_CACHE_HOME", (root / "cache").string()},
                {"ZORVIK_REGISTRY_ROOT", registry().string()},
                {"TMPDIR", (root / "tmp").string()},
                {"XDG_RUNTIME_DIR", (root / "run").string()}};
    }
    void make() const {
        for (const fs::path& folder :
             {home() / "Desktop", config(), source(), root / "cache", root / "tmp", root / "run"})
            fs::create_directories(folder);
        fs::permissions(root / "run", fs::perms::owner_all);
        write_file(config() / "mimeapps.list", users_mimeapps_list());
        write_file(home() / "Desktop" / "mine.txt", "the user's");
        // A value of the user's in the store the file types go to.
        const char* previous = std::getenv("ZORVIK_REGISTRY_ROOT");
        const std::string restore = previous ? previous : "";
        setenv("ZORVIK_REGISTRY_ROOT", registry().c_str(), 1);
        platform::registry_write_text(platform::RegistryHive::kClassesRoot, ".txt", "", "txtfile");
        setenv("ZORVIK_REGISTRY_ROOT", restore.c_str(), 1);
    }
};

bool holds_staging_folder(const fs::path& folder) {
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing))
        if (entry.path().filename().string().rfind(".wendrel-", 0) == 0)
            return true;
    return false;
}

// Real wizards install the next version of a full product, over an earlier version whose files
// the user edited or as a first installation, cut short at every change they make to the
// account, or failing a write, a sync or a read of the package there. Whatever the next run
// then finds, afterwards every file of the account (the installation folder, the menu, the
// desktop, the file types, mimeapps.list, the fonts, the registry, the current folder), with
// its mode, is exactly as before or exactly installed, and no staging folder is left.
class InstallationFaults : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ready())
            GTEST_SKIP() << "mounting a tmpfs needs root";
        account_.root = root();
        account_.make();
        current_ = std::make_unique<test_support::CurrentFolder>(account_.source());
        if (over_an_earlier_version()) {
            put_source_files("1");
            ASSERT_EQ(install(earlier_version()).exit_code, 0);
            ASSERT_TRUE(wendrel_.take_boxes().empty());
            edit_the_earlier_version();
        }
        put_source_files("2");
        before_ = account_.tree();
        counted_ = install(next_version());
        ASSERT_EQ(counted_.exit_code, 0);
        ASSERT_TRUE(wendrel_.take_boxes().empty());
        installed_ = account_.tree();
        ASSERT_NE(installed_, before_);
        expect_records_name_what_was_installed();
    }

    virtual bool ready() const { return true; }
    virtual fs::path root() const { return scratch_ / "root"; }
    virtual bool over_an_earlier_version() const { return true; }
    virtual TestPackage earlier_version() const { return full_product("1"); }
    virtual TestPackage next_version() const { return full_product("2"); }
    virtual void edit_the_earlier_version() const {
        write_file(account_.product() / "bin" / "run.sh", "#!/bin/sh\necho the user's edit\n");
        write_file(account_.product() / "文档" / "说明.txt", "edited");
        write_file(account_.product() / "notes.txt", "the user's own");
    }

    void put_source_files(const std::string& version) const {
        write_file(account_.source() / "uninstall.exe", "generic uninstaller " + version);
        write_file(account_.source() / "readme.txt", "readme " + version);
    }

    fs::path package() const { return scratch_ / "package.dat"; }

    FaultRun install(const TestPackage& p, Fault fault = Fault::kNone, long at = 0) {
        write_package(package(), p);
        test_support::Environment environment = account_.environment();
        environment.emplace_back(test_support::kFaultReadFile, package().string());
        return wendrel_.run(package(), account_.root,
                            {.fault = fault, .at = at, .environment = environment});
    }

    // Every record names a path that is there, and every path of the installation folder that
    // the installation made or changed is recorded.
    void expect_records_name_what_was_installed() {
        const std::vector<std::string> records =
            test_support::uninstall_records(account_.product() / "uninstall.ini");
        ASSERT_FALSE(records.empty());
        for (const std::string& record : records)
            EXPECT_TRUE(fs::exists(fs::symlink_status(record))) << record;
        const std::set<std::string> recorded(records.begin(), records.end());
        for (const auto& [path, state] : installed_) {
            const fs::path full = account_.root / path;
            const bool in_product = path.rfind("account/测试产品/", 0) == 0;
            const auto earlier = before_.find(path);
            if (in_product && (earlier == before_.end() || earlier->second != state)) {
                EXPECT_EQ(recorded.count(full.string()), 1u) << full;
            }
        }
    }

    // The account as before or as installed, and no staging folder.
    bool expect_whole() {
        const AccountTree now = account_.tree();
        EXPECT_FALSE(holds_staging_folder(account_.product()));
        const bool whole = now == before_ || now == installed_;
        EXPECT_TRUE(whole) << "against before:\n"
                           << test_support::tree_difference(now, before_) << "against installed:\n"
                           << test_support::tree_difference(now, installed_);
        return whole;
    }

public:
    // The account after a whole installation of `p` from before.
    AccountTree installed_by(const TestPackage& p) {
        account_.put(before_);
        EXPECT_EQ(install(p).exit_code, 0);
        EXPECT_TRUE(wendrel_.take_boxes().empty());
        return account_.tree();
    }

protected:
    // What the next run leaves of the account that a fault left.
    FaultRun expect_settled_by_the_next_run() {
        const FaultRun next = install(failing_installation());
        EXPECT_EQ(next.exit_code, 0);
        EXPECT_EQ(wendrel_.take_boxes(), test_support::first_record_failure(account_.product()));
        expect_whole();
        return next;
    }

    // The next run, killed before each `step`-th of its first `changes` changes, is settled by
    // the run after it.
    long kill_the_recovery(const AccountTree& left, long changes, long step) {
        long kills = 0;
        for (long at = 1; at <= changes; at += step) {
            SCOPED_TRACE("next run killed before change " + std::to_string(at));
            account_.put(left);
            EXPECT_TRUE(install(failing_installation(), Fault::kKill, at).killed);
            wendrel_.take_boxes();
            expect_settled_by_the_next_run();
            ++kills;
        }
        return kills;
    }

    // The installation failed, or it did not: the account and the boxes agree, and the
    // package stays unless it installed.
    void expect_whole_with_one_box_unless_installed() {
        const std::vector<std::string> boxes = wendrel_.take_boxes();
        if (!expect_whole())
            return;
        const bool installed = account_.tree() == installed_;
        EXPECT_EQ(boxes.size(), installed ? 0u : 1u);
        EXPECT_EQ(fs::exists(package()), !installed);
    }

    test_support::ScratchFolder scratch_;
    test_support::WendrelRuns wendrel_{scratch_.path()};
    Account account_;
    std::unique_ptr<test_support::CurrentFolder> current_;
    AccountTree before_;
    AccountTree installed_;
    FaultRun counted_;
};

class FirstInstallationFaults : public InstallationFaults {
protected:
    bool over_an_earlier_version() const override { return false; }
};

// The changes a run makes while its start-up settles what an earlier run left: all before it
// begins its own journal.
long recovery_changes(const FaultRun& run) {
    for (const FaultCall& call : run.calls)
        if (call.kind == FaultCall::Kind::kTakesSpace &&
            call.path.filename() == "installation.journal")
            return call.point - 1;
    return run.changes();
}

// Where the commit line is written: the last write to the journal.
long commit_point(const FaultRun& run) {
    long commit = 0;
    for (const FaultCall& call : run.calls)
        if (call.kind == FaultCall::Kind::kTakesSpace && call.call == "write" &&
            call.path.filename() == "installation.journal")
            commit = call.point;
    return commit;
}

// The last rename of a run that puts a file into `folder`, from the staging folder when asked.
long last_rename_into(const FaultRun& run, const fs::path& folder, bool from_staging = false) {
    long point = 0;
    for (const FaultCall& call : run.calls)
        if (call.call == "rename" && call.second_path.parent_path() == folder &&
            (!from_staging || call.path.string().find("/.wendrel-") != std::string::npos))
            point = call.point;
    return point;
}

// Sweeps take every `step`-th point, and every point from just before the commit line on; the
// shards that run side by side take every `shards`-th of those.
constexpr long kShards = 4;

std::vector<long> points_of_shard(long points, long dense_from, long shard, long shards = kShards,
                                  long step = 5) {
    std::vector<long> all;
    for (long at = 1; at <= points; ++at)
        if (at % step == 1 || at >= dense_from)
            all.push_back(at);
    std::vector<long> mine;
    for (std::size_t i = static_cast<std::size_t>(shard); i < all.size();
         i += static_cast<std::size_t>(shards))
        mine.push_back(all[i]);
    return mine;
}

// The number of the commit line's write among the calls of one class.
long index_of_commit(const FaultRun& run, const std::function<bool(const FaultCall&)>& counted) {
    long index = 0, commit = 0;
    for (const FaultCall& call : run.calls) {
        if (!counted(call))
            continue;
        ++index;
        if (call.call == "write" && call.path.filename() == "installation.journal")
            commit = index;
    }
    return commit;
}

struct Sweep {
    bool over_an_earlier_version;
    long shard;
};

void PrintTo(const Sweep& sweep, std::ostream* out) {
    *out << (sweep.over_an_earlier_version ? "over an earlier version" : "first installation")
         << ", shard " << sweep.shard;
}

class KilledInstallation : public InstallationFaults, public ::testing::WithParamInterface<Sweep> {
protected:
    bool over_an_earlier_version() const override { return GetParam().over_an_earlier_version; }

    // The installation killed before change `at`; what it left.
    AccountTree kill_installation_at(long at) {
        account_.put(before_);
        EXPECT_TRUE(install(next_version(), Fault::kKill, at).killed);
        EXPECT_TRUE(fs::exists(package()));
        return account_.tree();
    }
};

// Killed before one of its changes, the installation is settled by the next run. Every shard
// also kills that recovery, at every third of its changes, for one kind of point: in the move,
// in the product steps outside the installation folder, right before the commit line, and right
// after it.
TEST_P(KilledInstallation, IsSettledByTheNextRunEvenWhenThatIsKilledToo) {
    const long changes = counted_.changes();
    const long commit = commit_point(counted_);
    ASSERT_GT(commit, 100);
    long points = 0, after_commit = 0;
    for (const long at : points_of_shard(changes, commit - 2, GetParam().shard)) {
        SCOPED_TRACE("installation killed before change " + std::to_string(at));
        kill_installation_at(at);
        expect_settled_by_the_next_run();
        ++points;
        after_commit += at > commit;
    }
    const long recovery_cases[kShards] = {last_rename_into(counted_, account_.product(), true),
                                          last_rename_into(counted_, account_.data() / "fonts"),
                                          commit, commit + 1};
    const long at = recovery_cases[GetParam().shard];
    ASSERT_GT(at, 0);
    SCOPED_TRACE("installation killed before change " + std::to_string(at));
    const AccountTree left = kill_installation_at(at);
    const long recovery_points =
        kill_the_recovery(left, recovery_changes(expect_settled_by_the_next_run()), 3);
    std::cout << "shard " << GetParam().shard << " of " << changes << " changes (commit at "
              << commit << "): " << points << " installation kills (" << after_commit
              << " after the commit) and, after the kill at " << at << ", " << recovery_points
              << " recovery kills settled\n";
}

// An installation killed before its first change has nothing to settle: the next run's own
// failing installation, killed at each of its changes (its undo included), is settled too.
TEST_F(InstallationFaults, AFailingInstallationKilledAtAnyChangeIsSettled) {
    account_.put(before_);
    const long changes = install(failing_installation()).changes();
    wendrel_.take_boxes();
    ASSERT_GT(changes, 5);
    std::cout << kill_the_recovery(before_, changes, 2) << " kills settled\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, KilledInstallation,
                         ::testing::Values(Sweep{true, 0}, Sweep{true, 1}, Sweep{true, 2},
                                           Sweep{true, 3}, Sweep{false, 0}, Sweep{false, 1},
                                           Sweep{false, 2}, Sweep{false, 3}),
                         [](const ::testing::TestParamInfo<Sweep>& info) {
                             return std::string(info.param.over_an_earlier_version
                                                    ? "OverAnEarlierVersion"
                                                    : "FirstInstallation") +
                                    std::to_string(info.param.shard);
                         });

// From a space-taking call on, every one fails for lack of space: the installation stops with
// its box and leaves the account as before, or it is whole and says nothing.
TEST_F(InstallationFaults, ADiskFullFromAnyWriteOnLeavesTheAccountWhole) {
    const long writes = counted_.space_calls();
    ASSERT_GT(writes, 50);
    const long commit = index_of_commit(
        counted_, [](const FaultCall& call) { return call.kind == FaultCall::Kind::kTakesSpace; });
    const std::vector<long> points = points_of_shard(writes, commit - 3, 0, 1, 2);
    for (const long at : points) {
        SCOPED_TRACE("disk full from write " + std::to_string(at));
        account_.put(before_);
        const FaultRun full = install(next_version(), Fault::kNoSpace, at);
        EXPECT_EQ(full.exit_code, 0);
        expect_whole_with_one_box_unless_installed();
    }
    std::cout << points.size() << " of " << writes << " writes filled\n";
}

// The installed account as it is when the control's registration answers 0, which the
// installation takes as "not registered" and goes on: no "ocx" key and nothing in the store.
// A real run whose control asks for no registration ends so.
AccountTree installed_without_the_control(InstallationFaults& faults, TestPackage p) {
    for (test_support::TestPayloadFile& file : p.files)
        if (file.kind == 6)
            file.info.clear();
    return faults.installed_by(p);
}

class FailedInputOutput : public InstallationFaults, public ::testing::WithParamInterface<long> {};

// A write, sync or close that fails with EIO, that one alone. One that the setup library
// meets while it registers the control leaves the control unregistered, as a library that
// answers 0 does.
TEST_P(FailedInputOutput, LeavesTheAccountWhole) {
    const auto is_io = [](const FaultCall& call) {
        return call.kind != FaultCall::Kind::kChange && call.kind != FaultCall::Kind::kRead;
    };
    std::vector<const FaultCall*> io;
    for (const FaultCall& call : counted_.calls)
        if (is_io(call))
            io.push_back(&call);
    ASSERT_GT(io.size(), 100u);
    const AccountTree unregistered = installed_without_the_control(*this, next_version());
    const auto in_the_store = [&](const fs::path& path) {
        return path.string().rfind((account_.root / "tmp").string(), 0) == 0 ||
               path.string().rfind(account_.registry().string(), 0) == 0;
    };
    const std::vector<long> points = points_of_shard(
        static_cast<long>(io.size()), index_of_commit(counted_, is_io) - 4, GetParam(), 2, 3);
    long unregistered_points = 0;
    for (const long at : points) {
        const FaultCall& call = *io[static_cast<std::size_t>(at) - 1];
        SCOPED_TRACE("EIO at input-output call " + std::to_string(at) + ", " + call.call + " " +
                     call.path.string());
        account_.put(before_);
        EXPECT_EQ(install(next_version(), Fault::kIoError, at).exit_code, 0);
        if (account_.tree() == unregistered) {
            EXPECT_TRUE(in_the_store(call.path) || in_the_store(call.second_path));
            EXPECT_TRUE(wendrel_.take_boxes().empty());
            ++unregistered_points;
            continue;
        }
        expect_whole_with_one_box_unless_installed();
    }
    std::cout << points.size() << " of " << io.size() << " writes, syncs and closes failed, "
              << unregistered_points << " of them while the control registered\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, FailedInputOutput, ::testing::Range(0L, 2L));

// Each read of the package that fails, or finds the file's end where the file goes on: the
// package is refused or the installation stops, with "读取或解析数据文件失败!", and nothing is
// written; the package stays.
TEST_F(FirstInstallationFaults, AFailedReadOfThePackageIsNeverTakenForItsEnd) {
    const long reads = counted_.reads();
    ASSERT_GT(reads, 50);
    for (const Fault fault : {Fault::kReadError, Fault::kShortRead}) {
        for (const long at : points_of_shard(reads, reads, fault == Fault::kShortRead, 2, 2)) {
            SCOPED_TRACE((fault == Fault::kReadError ? "EIO at read " : "short read at read ") +
                         std::to_string(at));
            account_.put(before_);
            EXPECT_EQ(install(next_version(), fault, at).exit_code, 0);
            EXPECT_EQ(wendrel_.take_boxes(),
                      std::vector<std::string>{"错误|16|读取或解析数据文件失败!"});
            EXPECT_EQ(account_.tree(), before_);
            EXPECT_TRUE(fs::exists(package()));
        }
    }
    std::cout << "every other of " << reads << " reads of the package failed\n";
}

// The same on a real small disk that holds the whole account, filled but for 0, 1, 2 ...
// pages until the installation fits.
class FilledDisk : public InstallationFaults {
protected:
    explicit FilledDisk(std::uint64_t bytes = 1 << 20) : disk_(scratch_ / "disk", bytes) {}

    bool ready() const override { return disk_.mounted(); }
    fs::path root() const override { return disk_.path() / "root"; }

    // The installation with this much space free: true when it fitted. Either way the
    // account is whole, with a box when it stayed as before.
    // The desktop's caches, which its tools could not rebuild on the full disk once the
    // installation was whole, are built again by the next run, which the journal asks to.
    bool install_with_pages_free(std::uint64_t pages) {
        SCOPED_TRACE(std::to_string(pages) + " pages free");
        account_.put(before_);
        disk_.leave_free(pages * kPage);
        const FaultRun run = install(next_version());
        disk_.free_filler();
        EXPECT_EQ(run.exit_code, 0);
        const AccountTree now = without_desktop_caches(account_.tree());
        const bool installed = now == without_desktop_caches(installed_);
        EXPECT_TRUE(installed || now == without_desktop_caches(before_))
            << test_support::tree_difference(now, without_desktop_caches(installed_));
        EXPECT_EQ(wendrel_.take_boxes().size(), installed ? 0u : 1u);
        EXPECT_EQ(fs::exists(package()), !installed);
        expect_settled_by_the_next_run();
        return installed;
    }

    static AccountTree without_desktop_caches(AccountTree tree) {
        for (auto it = tree.begin(); it != tree.end();) {
            const std::string& path = it->first;
            const bool cache = (path.rfind("userdata/mime/", 0) == 0 &&
                                path.rfind("userdata/mime/packages", 0) != 0) ||
                               path == "userdata/applications/mimeinfo.cache" ||
                               path == "userdata/wendrel/installation.journal";
            it = cache ? tree.erase(it) : std::next(it);
        }
        return tree;
    }

    static constexpr std::uint64_t kPage = 4096;
    test_support::SmallDisk disk_;
};

class FirstInstallationOnAFilledDisk : public FilledDisk {
protected:
    bool over_an_earlier_version() const override { return false; }
};

TEST_F(FilledDisk, AtEveryFillLevelTheAccountStaysWhole) {
    std::uint64_t pages = 0;
    while (!install_with_pages_free(pages) && !HasFailure())
        ASSERT_LT(++pages, 128u);
    std::cout << pages << " fill levels left the account as before\n";
}

TEST_F(FirstInstallationOnAFilledDisk, AtEveryFillLevelTheAccountStaysWhole) {
    std::uint64_t pages = 0;
    while (!install_with_pages_free(pages) && !HasFailure())
        ASSERT_LT(++pages, 128u);
    std::cout << pages << " fill levels left the account as before\n";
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
    void edit_the_earlier_version() const override {}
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
