#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// Without a runtime folder from the session, Qt makes "runtime-<user>" in the shared temporary
// folder and leaves it there; each test program keeps one of its own instead, while it runs.
class OwnRuntimeFolder {
public:
    OwnRuntimeFolder() {
        if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
            return;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "suite-runtime-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return; // Qt makes its own then
        path_ = pattern;
        setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
    }
    OwnRuntimeFolder(const OwnRuntimeFolder&) = delete;
    OwnRuntimeFolder& operator=(const OwnRuntimeFolder&) = delete;

    // False when the folder is left behind.
    bool remove() {
        if (path_.empty())
            return true;
        std::error_code error;
        std::filesystem::remove_all(path_, error);
        if (error)
            std::fprintf(stderr, "runtime folder %s not removed: %s\n", path_.c_str(),
                         error.message().c_str());
        return !error;
    }

private:
    std::filesystem::path path_;
};

} // namespace

// Every test program runs with a QApplication on the off-screen platform, so windows can be
// built and drawn without a display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    OwnRuntimeFolder runtime;
    int result = 0;
    {
        QApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        result = RUN_ALL_TESTS();
    }
    return runtime.remove() ? result : 1;
}
