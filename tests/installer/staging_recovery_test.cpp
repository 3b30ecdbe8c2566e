/*
 * Tests that an installation killed partway leaves a staging folder, and that the next
 * installation into the same folder settles it. SetUp installs a package of kFiles files holding
 * "old" and keeps that tree as before_. The kill helpers halt a helper program at a chosen point,
 * either where it reports a named halt or at a counted rename under the fault shim. They record
 * the folder as it was left, then kill the helper with no chance to clean up. Each test then runs
 * an installation that stops at once and compares the folder with before_ or with the tree it
 * left.
 */
#include "installer/installer_fixture.h"
#include "support/fault_injection.h"

#include <QProcess>

#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <thread>

namespace {

using installer::InstallOutcome;
using test_support::read_file;
using test_support::TestPackage;
using test_support::write_file;
namespace fs = std::filesystem;

// First line of every journal we write; row 4 of the table shows a journal without it is treated
// as foreign and left alone.
constexpr char kSignature[] = "wendrel staging journal\n";
// Enough files that a halt early in the move finds most of them still to do.
constexpr int kFiles = 2000;

// An installation killed with SIGKILL leaves its staging folder behind; the next
// installation into the folder removes it, undoing a move cut short, and touches nothing
// that is not such a folder of ours.
class StagingRecovery : public test_support::InstallerFixture {
protected:
    void SetUp() override {
        // Also called after each table row, once the product folder is removed, so every row
        // starts from this same installed tree.
        TestPackage first = many_files("old");
        ASSERT_EQ(install(first, product()).outcome, InstallOutcome::kFinished);
        before_ = tree(product());
    }

    static TestPackage many_files(const std::string& content) {
        TestPackage p;
        for (int i = 0; i < kFiles; ++i)
            p.files.push_back({.name = "f" + std::to_string(i), .content = content});
        p.nodes = {{0, false, "目录", ""}, {1, true, "新文件", content}};
        return p;
    }

    // Runs the helper on the package until it halts where asked, then kills it.
    void kill_while(const TestPackage& package, const char* where) {
        write_package(scratch_ / "next.dat", package);
        QProcess helper;
        helper.setWorkingDirectory(QString::fromStdString(source().string()));
        helper.start(TEST_PROGRAM_FOLDER "/interrupted_install",
                     {QString::fromStdString((scratch_ / "next.dat").string()),
                      QString::fromStdString(product()), where});
        ASSERT_TRUE(helper.waitForStarted(20000));
        // The helper prints "halted" before stopping itself; on a timeout its stderr is shown to
        // explain why.
        ASSERT_TRUE(helper.waitForReadyRead(60000)) << helper.readAllStandardError().toStdString();
        EXPECT_EQ(helper.readLine().toStdString(), "halted\n");
        // The tree is read only once the helper is in the stopped state, so no step of it changes
        // files while the snapshot is taken.
        wait_until_stopped(helper.processId());
        halted_tree_ = tree(product());
        // SIGKILL cannot be caught, so the helper runs no cleanup and its staging folder stays
        // behind; Qt reports this as CrashExit.
        ASSERT_EQ(::kill(static_cast<pid_t>(helper.processId()), SIGKILL), 0);
        ASSERT_TRUE(helper.waitForFinished(20000));
        EXPECT_EQ(helper.exitStatus(), QProcess::CrashExit);
    }

    // Runs the helper on the package under the fault shim and kills it before its rename of
    // the twentieth file into the folder.
    void kill_while_moving(const TestPackage& package) {
        write_package(scratch_ / "next.dat", package);
        const std::vector<std::string> command = {TEST_PROGRAM_FOLDER "/interrupted_install",
                                                  (scratch_ / "next.dat").string(), product(),
                                                  "whole"};
        // A first, uninterrupted run only counts calls, to learn the fault point of the twentieth
        // rename whose target lies directly in the product folder.
        const test_support::FaultRun counted = test_support::run_with_fault(command, product());
        ASSERT_EQ(counted.exit_code, 0);
        long point = 0;
        int renames = 0;
        for (const test_support::FaultCall& call : counted.calls)
            if (call.call == "rename" && call.second_path.parent_path() == product() &&
                ++renames == 20)
                point = call.point;
        ASSERT_GT(point, 0);
        // The counting run finished the installation, so the old tree is rebuilt before the run
        // that is killed at that point.
        test_support::make_tree(product(), before_);
        ASSERT_TRUE(
            test_support::run_with_fault(command, product(), test_support::Fault::kKill, point)
                .killed);
        halted_tree_ = tree(product());
    }

    static void wait_until_stopped(qint64 pid) {
        for (int i = 0; i < 2000; ++i) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            std::string all;
            std::getline(stat, all);
            const auto close = all.rfind(')');
            // The command name in parentheses may itself hold spaces or ')', so the last ')' is
            // used; the state letter sits two characters after it, and 'T' means stopped. 2000
            // tries at 10 ms give about 20 seconds.
            if (close != std::string::npos && all.size() > close + 2 && all[close + 2] == 'T')
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the helper did not halt";
    }

    std::vector<std::string> staging_folders() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(product()))
            if (entry.path().filename().string().rfind(".wendrel-", 0) == 0)
                found.push_back(entry.path().filename().string());
        return found;
    }

    // The next installation into the folder, stopped by the user before its first record.
    void start_next_installation_and_stop() {
        // The stop callback answers true at once, so any settling of leftovers must happen before
        // this installation's first record.
        const auto result = install(TestPackage{.files = {{.name = "x", .content = "x"}}},
                                    product(), {{}, [] { return true; }});
        EXPECT_EQ(result.outcome, InstallOutcome::kStopped);
    }

    std::map<std::string, std::string> before_;
    std::map<std::string, std::string> halted_tree_;
};

TEST_F(StagingRecovery, KillWhileCopyingLeavesStagedBytesThatTheNextInstallationRemoves) {
    kill_while(many_files("new"), "copying");
    ASSERT_EQ(staging_folders().size(), 1u);
    // The copy step puts new bytes under the staging folder's "new" while the installed file still
    // holds the old ones.
    EXPECT_EQ(read_file(product() + "/" + staging_folders()[0] + "/new/f0"), "new");
    EXPECT_EQ(read_file(product() + "/f0"), "old");
    start_next_installation_and_stop();
    EXPECT_EQ(tree(product()), before_);
}

TEST_F(StagingRecovery, KillWhileMovingIsUndoneByTheNextInstallation) {
    kill_while_moving(many_files("new"));
    ASSERT_EQ(staging_folders().size(), 1u);
    // Halted halfway: some files already hold the new bytes, others still the old ones.
    EXPECT_EQ(halted_tree_.at("f0"), "new");
    EXPECT_EQ(halted_tree_.at("f" + std::to_string(kFiles - 1)), "old");
    start_next_installation_and_stop();
    EXPECT_EQ(tree(product()), before_);
}

// Hand-made leftovers: only a folder with our name pattern, holding our journal, whose
// installation has ended, is settled; the journal cannot reach outside the folder.
TEST_F(StagingRecovery, OnlyOurOwnEndedStagingFoldersAreSettled) {
    const fs::path outside = scratch_ / "outside.txt";
    const auto journal = [](const fs::path& folder, const std::string& steps) {
        fs::create_directories(folder / "new");
        fs::create_directories(folder / "kept");
        write_file(folder / "journal", kSignature + steps);
    };
    // Opened by row 5's setup and closed by its check, so the lock is held while the next
    // installation looks at the folder.
    int held_lock = -1;
    struct Case {
        const char* note;
        const char* name;
        std::function<void(const fs::path& folder)> make;
        bool removed;
        std::function<void()> then;
    };
    const Case cases[] = {
        /* 0*/
        {"a move cut short is undone", ".wendrel-Ab12Cd",
         [&](const fs::path& folder) {
             // The journal lists a new folder (D), a new file and a replaced file (F) with no C
             // line, so the leftover must be undone: new entries removed and f1 brought back from
             // "kept".
             journal(folder, "D 新\nF 新/a\nF f1\n");
             fs::create_directories(product() + "/新");
             write_file(product() + "/新/a", "new");
             fs::rename(product() + "/f1", folder / "kept" / "f1");
             write_file(product() + "/f1", "new");
         },
         true, [&] { EXPECT_EQ(tree(product()), before_); }},
        /* 1*/
        {"a committed move is completed", ".wendrel-Ab12Cd",
         [&](const fs::path& folder) {
             // With a C line the move counts as committed, so the new f1 stays.
             journal(folder, "F f1\nC\n");
             fs::rename(product() + "/f1", folder / "kept" / "f1");
             write_file(product() + "/f1", "new");
         },
         true, [&] { EXPECT_EQ(read_file(product() + "/f1"), "new"); }},
        /* 2*/
        {"a journal naming paths outside", ".wendrel-Ab12Cd",
         [&](const fs::path& folder) {
             write_file(outside, "keep");
             // The folder is removed, yet paths that climb out or are absolute must not be
             // touched, as the check on outside shows.
             journal(folder, "F ../../outside.txt\nF /etc/hostname\nD ..\n");
         },
         true, [&] { EXPECT_EQ(read_file(outside), "keep"); }},
        /* 3*/
        {"no journal",
         ".wendrel-Ab12Cd",
         [](const fs::path& folder) { fs::create_directories(folder / "new"); },
         false,
         {}},
        /* 4*/
        {"a foreign journal",
         ".wendrel-Ab12Cd",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             write_file(folder / "journal", "F f1\n");
         },
         false,
         {}},
        /* 5*/
        {"a journal in use by a running installation", ".wendrel-Ab12Cd",
         [&](const fs::path& folder) {
             journal(folder, "F f1\n");
             held_lock = ::open((folder / "journal").c_str(), O_RDONLY | O_CLOEXEC);
             // An exclusive flock stands for an installation still running; its folder must be
             // left as it is.
             flock(held_lock, LOCK_EX);
         },
         false, [&] { ::close(held_lock); }},
        /* 6*/
        {"a longer name",
         ".wendrel-1234567",
         [&](const fs::path& folder) { journal(folder, "F f1\n"); },
         false,
         {}},
        /* 7*/
        {"a file of our name",
         ".wendrel-Ab12Cd",
         [](const fs::path& folder) { write_file(folder, kSignature); },
         false,
         {}},
        /* 8*/
        {"a link to a folder with our journal", ".wendrel-Ab12Cd",
         [&](const fs::path& folder) {
             journal(scratch_ / "linked", "F f1\n");
             // The folder name is a link to a directory holding a valid journal; it must be
             // neither followed nor settled.
             fs::create_directory_symlink(scratch_ / "linked", folder);
         },
         false, [&] { EXPECT_TRUE(fs::exists(scratch_ / "linked" / "journal")); }},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + c.note);
        const fs::path folder = product() + "/" + c.name;
        c.make(folder);
        // For rows that must not be settled, the whole tree is expected to be unchanged from this
        // snapshot.
        const auto left = tree(product());
        start_next_installation_and_stop();
        // symlink_status looks at the entry itself, so row 8's link counts as present even when
        // its target is gone.
        EXPECT_EQ(fs::exists(fs::symlink_status(folder)), !c.removed);
        if (!c.removed) {
            EXPECT_EQ(tree(product()), left);
        }
        if (c.then)
            c.then();
        // Clearing the folder and repeating SetUp keeps one row's leftovers and restored files out
        // of the next.
        fs::remove_all(product());
        SetUp();
    }
}

} // namespace
