/*
 * Keeps registry-like values in one ini file per hive, read and written through QSettings. Key
 * paths written with backslashes become slash paths, and an empty value name maps to a fixed name.
 * Reads open the hive file directly. Every change goes through change_hive, which applies it to a
 * scratch copy and checks that the written bytes hold what QSettings holds; only then is the hive
 * file replaced whole.
 */
#include "platform/registry.h"

#include "platform/durable_files.h"

#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

namespace platform {
namespace {

// QSettings separates keys with "/"; a value needs a name, so the default value gets one.
constexpr char kDefaultValueName[] = "@default";

std::unique_ptr<QSettings> open_hive(RegistryHive hive) {
    const std::filesystem::path file = registry_hive_file(hive);
    return std::make_unique<QSettings>(QString::fromStdString(file.string()), QSettings::IniFormat);
}

// Backslashes become '/', and leading and trailing separators are removed: "\\Software\\App\\"
// gives "Software/App".
QString key_path(std::string_view key) {
    QString path = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
    path.replace('\\', '/');
    while (path.endsWith('/'))
        path.chop(1);
    while (path.startsWith('/'))
        path.remove(0, 1);
    return path;
}

// An empty name stands for the key's default value: key "Software\\App" with name "" gives
// "Software/App/@default"; at the top of the hive the name alone is the path.
QString value_path(std::string_view key, std::string_view name) {
    const QString value_name =
        name.empty() ? QString(kDefaultValueName) : QString::fromUtf8(name.data(), name.size());
    const QString path = key_path(key);
    return path.isEmpty() ? value_name : path + '/' + value_name;
}

// A scratch file of ours holding `bytes`.
bool written_to(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
    // False when opening or writing failed, since the flush returns the stream and its state.
    return static_cast<bool>(out.flush());
}

// Whether `bytes`, read afresh (under a name QSettings has not cached), hold what the settings
// hold: a write that QSettings did not notice failing would otherwise lose values.
bool holds_the_same(const QString& fresh, const std::string& bytes, const QSettings& settings) {
    if (!written_to(fresh.toStdString(), bytes))
        return false;
    const QSettings written(fresh, QSettings::IniFormat);
    const QStringList keys = settings.allKeys();
    if (written.allKeys() != keys)
        return false;
    return std::all_of(keys.begin(), keys.end(), [&](const QString& key) {
        return written.value(key) == settings.value(key);
    });
}

// QSettings makes the hive's new bytes in a scratch copy of it; the hive itself is only ever
// replaced whole, so neither a failed write nor a kill leaves it cut short or a file beside it.
bool change_hive(RegistryHive hive, const std::function<void(QSettings&)>& change) {
    const std::filesystem::path file = registry_hive_file(hive);
    std::string bytes;
    bool hive_missing = false;
    if (!read_file_bytes(file, bytes, hive_missing) && !hive_missing)
        return false;
    // The scratch folder and both files in it are removed when this function returns, on every
    // path.
    const QTemporaryDir scratch;
    if (!scratch.isValid())
        return false;
    // A missing hive gives an empty copy, so the change starts from no values.
    const std::string copy = scratch.filePath("hive.ini").toStdString();
    if (!written_to(copy, bytes))
        return false;
    bool copy_missing = false;
    {
        QSettings settings(QString::fromStdString(copy), QSettings::IniFormat);
        change(settings);
        // sync writes the copy now; its status and a fresh read of the written bytes decide
        // whether the change took effect.
        settings.sync();
        if (settings.status() != QSettings::NoError ||
            !read_file_bytes(copy, bytes, copy_missing) ||
            !holds_the_same(scratch.filePath("check.ini"), bytes, settings))
            return false;
    }
    // Example: deleting a value from a hive that has no file leaves no bytes, so no empty file is
    // made.
    if (hive_missing && bytes.empty())
        return true; // nothing to remove from a hive that is not there
    std::error_code ignored;
    // The folder may not exist yet on a first write; its error is ignored, and the replace decides
    // the result.
    std::filesystem::create_directories(registry_root(), ignored);
    return !replace_file_durably(file, bytes);
}

bool store(RegistryHive hive, const QString& path, const QVariant& value) {
    return change_hive(hive, [&](QSettings& settings) { settings.setValue(path, value); });
}

} // namespace

// An environment override comes first, then XDG_DATA_HOME, then HOME; with no HOME the path is
// relative to the current folder.
std::filesystem::path registry_root() {
    if (const char* root = std::getenv("ZORVIK_REGISTRY_ROOT"); root && *root)
        return root;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "wendrel" / "registry";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local" / "share" / "wendrel" / "registry";
}

// kClassesRoot, and any value outside the enum, uses the classes-root file.
std::filesystem::path registry_hive_file(RegistryHive hive) {
    switch (hive) {
    case RegistryHive::kCurrentUser:
        return registry_root() / "current_user.ini";
    case RegistryHive::kLocalMachine:
        return registry_root() / "local_machine.ini";
    case RegistryHive::kClassesRoot:
        break;
    }
    return registry_root() / "classes_root.ini";
}

// A missing value reads as an empty string.
std::string registry_read_text(RegistryHive hive, std::string_view key, std::string_view name) {
    return open_hive(hive)->value(value_path(key, name)).toString().toStdString();
}

// A missing value, or one that is not a number, reads as 0.
long long registry_read_number(RegistryHive hive, std::string_view key, std::string_view name) {
    bool ok = false;
    const long long value = open_hive(hive)->value(value_path(key, name)).toLongLong(&ok);
    return ok ? value : 0;
}

bool registry_has_value(RegistryHive hive, std::string_view key, std::string_view name) {
    return open_hive(hive)->contains(value_path(key, name));
}

bool registry_write_text(RegistryHive hive, std::string_view key, std::string_view name,
                         std::string_view value) {
    return registry_write_texts(hive, {{std::string(key), std::string(name), std::string(value)}});
}

// All values go into one change, so the batch lands in a single replace of the hive or not at all.
bool registry_write_texts(RegistryHive hive, const std::vector<RegistryText>& values) {
    return change_hive(hive, [&](QSettings& settings) {
        for (const RegistryText& v : values)
            settings.setValue(
                value_path(v.key, v.name),
                QString::fromUtf8(v.value.data(), static_cast<qsizetype>(v.value.size())));
    });
}

bool registry_write_number(RegistryHive hive, std::string_view key, std::string_view name,
                           long long value) {
    return store(hive, value_path(key, name), QVariant::fromValue(value));
}

bool registry_delete_value(RegistryHive hive, std::string_view key, std::string_view name) {
    const QString path = value_path(key, name);
    return change_hive(hive, [&](QSettings& settings) { settings.remove(path); });
}

bool registry_delete_key(RegistryHive hive, std::string_view key) {
    // key_path strips separators, so "\\" or "/" is refused too; QSettings::remove with an empty
    // path would clear every key.
    if (key_path(key).isEmpty())
        return false; // never the whole hive
    const QString path = key_path(key);
    return change_hive(hive, [&](QSettings& settings) { settings.remove(path); });
}

} // namespace platform
