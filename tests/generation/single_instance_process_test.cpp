#include "platform/named_mutex.h"
#include "support/program_copy.h"
#include "support/scratch_folder.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Where the lock goes: the runtime folder when the session has one, else the temporary folder,
// which other users share.
enum class Session { kWithRuntimeFolder, kWithoutRuntimeFolder };

// Whether some process holds an exclusive lock on the file, seen from outside the program.
bool is_locked(const fs::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = flock(fd, LOCK_SH | LOCK_NB) != 0;
    close(fd);
    return locked;
}

// Real generator processes started from a copy of the program folder, each logging its message
// boxes to a file instead of showing them.
class GeneratorProcesses : public ::testing::Test {
protected:
    std::unique_ptr<QProcess> start(const std::string& log_name,
                                    Session session = Session::kWithRuntimeFolder) {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("ZORVIK_DIALOG_LOG", QString::fromStdString((scratch_ / log_name).string()));
        if (session == Session::kWithoutRuntimeFolder)
            env.remove("XDG_RUNTIME_DIR");
        process->setProcessEnvironment(env);
        process->start(QString::fromStdString((program_ / "zorvik").string()), {});
        EXPECT_TRUE(process->waitForStarted(10000));
        return process;
    }

    // The instance lock of this user where the generator keeps it in that session.
    fs::path lock_file(Session session) {
        const char* folder = session == Session::kWithRuntimeFolder ? "run" : "tmp";
        return scratch_ / folder / ("Kestrune-" + std::to_string(getuid()) + ".lock");
    }

    // Waits until some process holds the instance lock.
    bool wait_for_instance(Session session = Session::kWithRuntimeFolder) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (std::chrono::steady_clock::now() < deadline) {
            if (is_locked(lock_file(session)))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    std::vector<std::string> log_lines(const std::string& log_name) {
        std::ifstream in(scratch_ / log_name);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    static void kill(QProcess& process) {
        process.kill();
        process.waitForFinished(10000);
    }

    test_support::ScratchFolder scratch_;
    test_support::ProgramCopy program_{scratch_ / "program"};
};

TEST_F(GeneratorProcesses, SecondInstanceWarnsOnceAndEndsWithZero) {
    auto first = start("first.log");
    ASSERT_TRUE(wait_for_instance());

    auto second = start("second.log");
    ASSERT_TRUE(second->waitForFinished(20000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_EQ(log_lines("second.log"),
              std::vector<std::string>{"Zorvik:|48|请不要重复运行本程序！"});
    EXPECT_EQ(first->state(), QProcess::Running);
    kill(*first);
}

TEST_F(GeneratorProcesses, StartAfterTheFirstWasKilledSucceeds) {
    auto first = start("first.log");
    ASSERT_TRUE(wait_for_instance());
    kill(*first);

    auto next = start("next.log");
    ASSERT_TRUE(wait_for_instance());
    EXPECT_FALSE(next->waitForFinished(1500));
    EXPECT_EQ(next->state(), QProcess::Running);
    EXPECT_TRUE(log_lines("next.log").empty());
    kill(*next);
}

// The runtime folder is the user's alone; only without one does the lock go to the shared
// temporary folder.
TEST_F(GeneratorProcesses, LockIsKeptInTheRuntimeFolderWhenTheSessionHasOne) {
    for (const auto& [session, other] :
         {std::pair{Session::kWithRuntimeFolder, Session::kWithoutRuntimeFolder},
          std::pair{Session::kWithoutRuntimeFolder, Session::kWithRuntimeFolder}}) {
        SCOPED_TRACE(session == Session::kWithRuntimeFolder ? "runtime folder" : "none");
        auto instance = start("instance.log", session);
        EXPECT_TRUE(wait_for_instance(session));
        EXPECT_FALSE(fs::exists(lock_file(other)));
        kill(*instance);
        fs::remove(lock_file(session));
    }
}

// In a temporary folder that others share, whatever another user put at the lock's place is
// left alone and keeps no one from starting the program.
TEST_F(GeneratorProcesses, LockPlantedByAnotherUserIsNeitherFollowedNorObeyed) {
    constexpr uid_t kOtherUser = 65534;
    const fs::path lock = lock_file(Session::kWithoutRuntimeFolder);
    const fs::path elsewhere = scratch_ / "userdata" / "planted-target";
    struct Planted {
        const char* what;
        std::function<int()> plant; // returns a descriptor to keep open while the program starts
    };
    const std::vector<Planted> plantings{
        {"another user's file, locked by its owner",
         [&] {
             const int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
             if (fd < 0 || fchown(fd, kOtherUser, kOtherUser) != 0 || flock(fd, LOCK_EX) != 0)
                 return -1;
             return fd;
         }},
        {"a link to a file the program could be made to create",
         [&] {
             fs::create_symlink(elsewhere, lock);
             return open("/dev/null", O_RDONLY | O_CLOEXEC);
         }},
    };
    if (geteuid() != 0)
        GTEST_SKIP() << "planting another user's file needs root";
    for (std::size_t n = 0; n < plantings.size(); ++n) {
        const Planted& planted = plantings[n];
        SCOPED_TRACE(planted.what);
        const int kept = planted.plant();
        ASSERT_GE(kept, 0);

        const std::string log = "planted-" + std::to_string(n) + ".log";
        auto instance = start(log, Session::kWithoutRuntimeFolder);
        EXPECT_FALSE(instance->waitForFinished(5000));
        EXPECT_EQ(instance->state(), QProcess::Running);
        EXPECT_TRUE(log_lines(log).empty());
        EXPECT_FALSE(fs::exists(elsewhere));
        kill(*instance);

        close(kept);
        fs::remove(lock);
    }
}

} // namespace
