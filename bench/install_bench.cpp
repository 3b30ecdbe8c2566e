/*
 * Times installing packages against copying the same trees with cp -r, for three shapes of file
 * tree. Each shape is built once per process as a Corpus: a package written from test nodes and a
 * matching plain tree, with the header read back by the package check. Before installing, the
 * process environment is pointed at folders inside the corpus's scratch folder, and the setup
 * library and desktop host are replaced by recording ones. Each iteration installs or copies into
 * a fresh target, which is removed untimed afterwards. Bytes processed count the corpus's file
 * bytes per iteration.
 */
#include "bench_folder.h"
#include "installer/installation_engine.h"
#include "installer/package_check.h"
#include "installer/package_writer.h"
#include "platform/desktop.h"
#include "platform/setup_library.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>

// Installations of packages into a scratch account, against `cp -r` of the same tree on the
// same disk in the same run: 2,000 files of 200 MiB in all, 50,000 small files (the goal: within
// three times `cp -r`), and a package of 200 files (the goal: under a second).

namespace {

namespace fs = std::filesystem;

// A tree of folders, each holding files_per_folder files of file_size bytes.
struct Shape {
    int folders;
    int files_per_folder;
    std::size_t file_size;
};

// A package and the same tree as plain files, in an account of their own: the installation's
// menu, file types, registry and journal stay in the scratch folder.
struct Corpus {
    BenchFolder root{"install-bench"};
    fs::path package;
    fs::path tree;
    installer::PackageHeader header;
    std::uint64_t bytes = 0;

    explicit Corpus(const Shape& shape, const std::string& name) {
        const fs::path here = root.path() / name;
        package = here / "package.dat";
        tree = here / "tree";
        test_support::TestPackage p;
        std::string content(shape.file_size, '\0');
        // Every file shares this content. Each byte depends on its position, so the files are not
        // all zeros.
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 131 + i / 4096);
        for (int f = 0; f < shape.folders; ++f) {
            const std::string folder = "folder" + std::to_string(f);
            p.nodes.push_back({0, false, folder, ""});
            // The 1-based position of the folder node just added becomes its files' parent. With
            // 100 files per folder, the first folder gives 1 and the second gives 102.
            const int parent = static_cast<int>(p.nodes.size());
            fs::create_directories(tree / folder);
            for (int i = 0; i < shape.files_per_folder; ++i) {
                const std::string file = "file" + std::to_string(i) + ".bin";
                p.nodes.push_back({parent, true, file, content});
                std::ofstream(tree / folder / file, std::ios::binary) << content;
                bytes += content.size();
            }
        }
        test_support::write_package(package, p);
        header = installer::check_package(package).header;
    }
};

// These variables are process-wide and stay set after the benchmark. The registry root and the
// runtime folder also point inside root.
void use_scratch_account(const fs::path& root) {
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("ZORVIK_REGISTRY_ROOT", (root / "registry").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root.c_str(), 1);
    platform::set_setup_library(std::make_unique<platform::RecordingSetupLibrary>());
    platform::set_desktop_host(std::make_unique<platform::RecordingDesktopHost>());
}

Corpus& corpus(const Shape& shape, const std::string& name) {
    // One corpus per name for the whole process. The shape passed on a later call with the same
    // name is ignored, so the install and cp benchmarks of one name share the same files.
    static std::map<std::string, std::unique_ptr<Corpus>> made;
    auto& entry = made[name];
    if (!entry)
        entry = std::make_unique<Corpus>(shape, name);
    return *entry;
}

// 2,000 files of 104,857 bytes each, which is 200 MiB divided by 2,000, rounded down.
constexpr Shape kLargeFiles{20, 100, 200u * 1024 * 1024 / 2000};
// 50,000 files of 200 bytes.
constexpr Shape kSmallFiles{50, 1000, 200};
// 200 files of 4,096 bytes, in two folders.
constexpr Shape kTwoHundredFiles{2, 100, 4096};

void install_repeatedly(benchmark::State& state, const Shape& shape, const std::string& name) {
    Corpus& c = corpus(shape, name);
    use_scratch_account(c.root.path());
    const fs::path target = c.root.path() / name / "installed";
    for (auto _ : state) {
        // The menu and desktop folders are given as texts ending in "/".
        const installer::InstallRequest request{c.header,
                                                c.package,
                                                target.string(),
                                                c.root.path(),
                                                (c.root.path() / "menu").string() + "/",
                                                (c.root.path() / "desk").string() + "/",
                                                {}};
        const auto result = installer::install_package(request, {});
        if (result.outcome != installer::InstallOutcome::kFinished)
            state.SkipWithError(result.failure_message.c_str());
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
    }
    // Bytes per iteration count only the file contents, for example 2,000 × 104,857 = 209,714,000
    // for the large shape.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}

void copy_repeatedly(benchmark::State& state, const Shape& shape, const std::string& name) {
    Corpus& c = corpus(shape, name);
    const fs::path target = c.root.path() / name / "copied";
    // The target does not exist when cp runs, so cp creates it as a copy of the tree instead of
    // copying the tree into it. This is why the target is removed after every iteration.
    const std::string command = "cp -r '" + c.tree.string() + "' '" + target.string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * c.bytes));
}

void BM_InstallPackage(benchmark::State& state) {
    install_repeatedly(state, kLargeFiles, "large");
}
BENCHMARK(BM_InstallPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CopyTreeWithCp(benchmark::State& state) {
    copy_repeatedly(state, kLargeFiles, "large");
}
BENCHMARK(BM_CopyTreeWithCp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_InstallFiftyThousandSmallFiles(benchmark::State& state) {
    install_repeatedly(state, kSmallFiles, "small");
}
BENCHMARK(BM_InstallFiftyThousandSmallFiles)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_CopyFiftyThousandSmallFilesWithCp(benchmark::State& state) {
    copy_repeatedly(state, kSmallFiles, "small");
}
BENCHMARK(BM_CopyFiftyThousandSmallFilesWithCp)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

void BM_InstallTwoHundredFiles(benchmark::State& state) {
    install_repeatedly(state, kTwoHundredFiles, "two-hundred");
}
BENCHMARK(BM_InstallTwoHundredFiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace
