/*
 * Checks which installed files end up executable. The test installs a package whose payload
 * records and tree nodes mix scripts, an ELF binary taken from /bin/echo, too-short and empty
 * files, and copies from the source folder. It then compares each file's permission bits against a
 * table and runs three of the installed programs. The constructor sets umask 027 for the test's
 * lifetime, so the expected modes are 0750 and 0640, and the destructor puts the previous mask
 * back.
 */
#include "installer/installer_fixture.h"

#include <QProcess>

#include <sys/stat.h>

namespace {

using installer::InstallOutcome;
using test_support::read_file;
using test_support::TestPackage;
using test_support::write_file;
namespace fs = std::filesystem;

// The files a package names as programs, and the files whose bytes start like one, are
// installed executable (less the umask); copies from the current folder keep their execute
// bits and never get wider access than their source.
class InstalledPrograms : public test_support::InstallerFixture {
protected:
    // umask returns the old mask, which is kept for the destructor; under 027 a requested 0777
    // becomes 0750 and 0666 becomes 0640.
    InstalledPrograms() : previous_umask_(umask(027)) {}
    ~InstalledPrograms() override { umask(previous_umask_); }

    static mode_t mode_of(const std::string& path) {
        struct stat info {};
        // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the
        // file-type bits; a failed stat gives 0, which matches no expected mode in the table.
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    // Runs an installed program as the user's desktop would and returns what it printed.
    static std::string run(const std::string& program, const QStringList& arguments) {
        QProcess process;
        process.start(QString::fromStdString(program), arguments);
        // Waits at most 20 seconds; a timeout or start failure is reported with Qt's error string,
        // yet the exit code is still checked and whatever output exists is still returned.
        EXPECT_TRUE(process.waitForFinished(20000))
            << program << ": " << process.errorString().toStdString();
        EXPECT_EQ(process.exitCode(), 0) << program;
        return process.readAllStandardOutput().toStdString();
    }

private:
    mode_t previous_umask_;
};

TEST_F(InstalledPrograms, ProgramsAreInstalledExecutableAndRun) {
    // The echo binary supplies real ELF bytes; the assertion stops the test if its first four
    // bytes are not the ELF magic.
    const std::string elf = read_file("/bin/echo");
    ASSERT_EQ(elf.substr(0, 4), "\x7F"
                                "ELF");
    write_file(source() / "copied.sh", "#!/bin/sh\necho copied\n");
    write_file(source() / "tool", "echo from a tool\n");
    // These source modes are what rows 4 and 5 compare against: tool stays 0750, and notes.txt
    // stays 0600 instead of widening to the umask's 0640.
    chmod((source() / "tool").c_str(), 0750);
    write_file(source() / "notes.txt", "notes");
    chmod((source() / "notes.txt").c_str(), 0600);

    TestPackage p;
    // The second shortcut targets "bin\\start", which marks that payload file as a program; row 1
    // expects it installed as bin/start with 0750.
    p.shortcuts = {{"组", "组", 0}, {"组\\启动", "bin\\start", 1}};
    p.files = {{.kind = 2, .name = "main.sh", .content = "#!/bin/sh\necho \"main $1\"\n"},
               {.name = "bin\\start", .content = "echo start\n"},
               {.name = "readme.txt", .content = "# not a script"},
               {.name = "copied.sh", .from_current_folder = true},
               {.name = "tool", .from_current_folder = true},
               {.name = "notes.txt", .from_current_folder = true}};
    // Node parents count earlier nodes from 1, so parent 1 is the folder "lib"; "short.bin" holds
    // only three of the four ELF magic bytes.
    p.nodes = {{0, false, "lib", ""},
               {1, true, "echo", elf},
               {1, true, "short.bin",
                "\x7F"
                "EL"},
               {1, true, "empty", ""}};
    const auto result = install(p, product());
    ASSERT_EQ(result.outcome, InstallOutcome::kFinished) << result.failure_message;

    struct Row {
        const char* file;
        mode_t mode;
        const char* why;
    };
    // Expected modes under umask 027; the row number in a failure message points to the entry that
    // differed.
    static const Row rows[] = {
        /* 0*/ {"main.sh", 0750, "the main program"},
        /* 1*/ {"bin/start", 0750, "a shortcut's target"},
        /* 2*/ {"readme.txt", 0640, "plain data"},
        /* 3*/ {"copied.sh", 0750, "a copied script"},
        /* 4*/ {"tool", 0750, "copied with its execute bits"},
        /* 5*/ {"notes.txt", 0600, "copied without execute bits, readable as its source"},
        /* 6*/ {"lib/echo", 0750, "an ELF program in part B"},
        /* 7*/ {"lib/short.bin", 0640, "too short for the ELF magic"},
        /* 8*/ {"lib/empty", 0640, "empty"},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i)
        EXPECT_EQ(mode_of(product() + "/" + rows[i].file), rows[i].mode)
            << "row " << i << ": " << rows[i].why;

    // The non-ASCII argument must come back unchanged through the main program's echo.
    EXPECT_EQ(run(result.main_program_path, {"参数"}), "main 参数\n");
    EXPECT_EQ(run(product() + "/lib/echo", {"hello"}), "hello\n");
    EXPECT_EQ(run(product() + "/copied.sh", {}), "copied\n");
}

} // namespace
