#include "installer/installation_engine.h"
#include "installer/package_check.h"
#include "installer/package_writer.h"
#include "platform/setup_library.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// A package of 2,000 files, 200 MiB in all, installed into a scratch folder, against `cp -r`
// of the same tree on the same disk in the same run.

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 20;
constexpr int kFilesPerFolder = 100;
constexpr std::size_t kFileSize = 200u * 1024 * 1024 / (kFolders * kFilesPerFolder);

struct Corpus {
    fs::path root;
    fs::path package;
    fs::path tree;
    installer::PackageHeader header;

    Corpus() {
        std::string pattern = (fs::temp_directory_path() / "install-bench-XXXXXX").string();
        root = mkdtemp(pattern.data());
        package = root / "package.dat";
        tree = root / "tree";
        test_support::TestPackage p;
        std::string content(kFileSize, '\0');
        for (std::size_t i = 0; i < content.size(); ++i)
            content[i] = static_cast<char>(i * 131 + i / 4096);
        for (int f = 0; f < kFolders; ++f) {
            p.nodes.push_back({0, false, "folder" + std::to_string(f), ""});
            const int parent = static_cast<int>(p.nodes.size());
            fs::create_directories(tree / ("folder" + std::to_string(f)));
            for (int i = 0; i < kFilesPerFolder; ++i) {
                const std::string name = "file" + std::to_string(i) + ".bin";
                p.nodes.push_back({parent, true, name, content});
                std::ofstream(tree / ("folder" + std::to_string(f)) / name, std::ios::binary)
                    << content;
            }
        }
        test_support::write_package(package, p);
        header = installer::check_package(package).header;
        platform::set_setup_library(std::make_unique<platform::RecordingSetupLibrary>());
    }
    ~Corpus() { fs::remove_all(root); }
};

Corpus& corpus() {
    static Corpus instance;
    return instance;
}

void BM_InstallPackage(benchmark::State& state) {
    Corpus& c = corpus();
    const fs::path target = c.root / "installed";
    for (auto _ : state) {
        const installer::InstallRequest request{c.header,
                                                c.package,
                                                target.string(),
                                                c.root,
                                                (c.root / "menu").string() + "/",
                                                (c.root / "desk").string() + "/",
                                                {}};
        const auto result = installer::install_package(request, {});
        if (result.outcome != installer::InstallOutcome::kFinished)
            state.SkipWithError(result.failure_message.c_str());
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileSize * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_InstallPackage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_CopyTreeWithCp(benchmark::State& state) {
    Corpus& c = corpus();
    const fs::path target = c.root / "copied";
    const std::string command = "cp -r '" + c.tree.string() + "' '" + target.string() + "'";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
        state.PauseTiming();
        fs::remove_all(target);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * kFileSize * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_CopyTreeWithCp)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
