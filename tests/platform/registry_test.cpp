/*
 * Tests the file-backed registry, whose files live under registry_root():
 * userdata/wendrel/registry in the scratch folder, or the folder named by ZORVIK_REGISTRY_ROOT
 * when that is set. Texts and numbers read back per hive. Key paths accept backslashes or slashes
 * and a trailing separator. Missing or non-numeric values read as empty or zero. Deleting a key
 * removes its subkeys, but the hive root cannot be deleted.
 */
#include "platform/registry.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using test_support::ScratchFolder;

TEST(Registry, LivesBelowTheUserDataFolderOrTheNamedRoot) {
    ScratchFolder scratch;
    EXPECT_EQ(registry_root(), scratch / "userdata" / "wendrel" / "registry");
    // The final argument 1 overwrites any existing value; the unsetenv at the end keeps the
    // override from reaching later tests.
    setenv("ZORVIK_REGISTRY_ROOT", (scratch / "reg").c_str(), 1);
    EXPECT_EQ(registry_root(), scratch / "reg");
    ASSERT_TRUE(registry_write_number(RegistryHive::kCurrentUser, "a", "n", 1));
    // Values of kCurrentUser are stored in current_user.ini under the root.
    EXPECT_TRUE(std::filesystem::exists(scratch / "reg" / "current_user.ini"));
    unsetenv("ZORVIK_REGISTRY_ROOT");
}

TEST(Registry, RoundTripsTextsAndNumbersPerHive) {
    ScratchFolder scratch;
    const char* key = "software\\打印设置\\报表";
    ASSERT_TRUE(registry_write_text(RegistryHive::kCurrentUser, key, "标题", "商品 清单"));
    ASSERT_TRUE(registry_write_number(RegistryHive::kCurrentUser, key, "行数", -3));
    // An empty value name is stored and read back like any other name.
    ASSERT_TRUE(registry_write_text(RegistryHive::kClassesRoot, ".ovf", "", "Ostrane.Label"));
    EXPECT_EQ(registry_read_text(RegistryHive::kCurrentUser, key, "标题"), "商品 清单");
    EXPECT_EQ(registry_read_number(RegistryHive::kCurrentUser, key, "行数"), -3);
    // Forward slashes and a trailing separator name the same key as the backslash form.
    EXPECT_EQ(registry_read_text(RegistryHive::kCurrentUser, "software/打印设置/报表/", "标题"),
              "商品 清单");
    EXPECT_EQ(registry_read_text(RegistryHive::kClassesRoot, ".ovf", ""), "Ostrane.Label");
    // The same key in another hive is not found, so hives do not share values.
    EXPECT_EQ(registry_read_text(RegistryHive::kLocalMachine, ".ovf", ""), "");
}

TEST(Registry, MissingOrUnreadableValuesReadAsEmptyOrZero) {
    ScratchFolder scratch;
    EXPECT_EQ(registry_read_text(RegistryHive::kCurrentUser, "software\\x", "y"), "");
    EXPECT_EQ(registry_read_number(RegistryHive::kCurrentUser, "software\\x", "y"), 0);
    ASSERT_TRUE(registry_write_text(RegistryHive::kCurrentUser, "software\\x", "y", "abc"));
    // "abc" is not a number, so it reads as 0 even though the value exists.
    EXPECT_EQ(registry_read_number(RegistryHive::kCurrentUser, "software\\x", "y"), 0);
    EXPECT_TRUE(registry_has_value(RegistryHive::kCurrentUser, "software\\x", "y"));
    EXPECT_FALSE(registry_has_value(RegistryHive::kCurrentUser, "software\\x", "z"));
}

TEST(Registry, DeletesValuesAndWholeKeysButNeverTheHive) {
    ScratchFolder scratch;
    const auto hive = RegistryHive::kLocalMachine;
    ASSERT_TRUE(registry_write_text(hive, "a\\b", "v", "1"));
    ASSERT_TRUE(registry_write_text(hive, "a\\b\\c", "w", "2"));
    ASSERT_TRUE(registry_write_text(hive, "a\\d", "x", "3"));
    ASSERT_TRUE(registry_delete_value(hive, "a\\b", "v"));
    EXPECT_FALSE(registry_has_value(hive, "a\\b", "v"));
    EXPECT_TRUE(registry_has_value(hive, "a\\b\\c", "w"));
    ASSERT_TRUE(registry_delete_key(hive, "a\\b"));
    EXPECT_FALSE(registry_has_value(hive, "a\\b\\c", "w"));
    // "\\" names the hive itself, which cannot be deleted; the next check shows that the sibling
    // key a\d survived the deletion of a\b.
    EXPECT_FALSE(registry_delete_key(hive, "\\"));
    EXPECT_EQ(registry_read_text(hive, "a\\d", "x"), "3");
}

} // namespace
} // namespace platform
