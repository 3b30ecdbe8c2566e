#include "database/record_keys.h"
#include "engine_fixture.h"
#include "refused_writes.h"

#include <array>
#include <functional>
#include <random>

namespace database::testing {
namespace {

// The first place of `key` in file order, as a scan finds it.
std::optional<std::size_t> first_place(const std::vector<std::optional<std::string>>& keys,
                                       const std::string& key) {
    for (std::size_t i = 0; i < keys.size(); ++i)
        if (keys[i] == key)
            return i;
    return std::nullopt;
}

// Random appends and replacements over few distinct keys, so that equal keys, long runs of
// filled slots, moved slots and stale bytes all occur; every lookup must agree with a scan.
TEST(RecordKeysTest, LookupsAgreeWithAScanThroughGrowthReplacementsAndEqualKeys) {
    std::mt19937 random(11);
    const std::array<std::string, 5> kinds{"", "6901234567892", std::string(300, 'L'), "x",
                                           "6901234567892 "};
    const auto some_key = [&]() -> std::optional<std::string> {
        const int pick = static_cast<int>(random() % 60);
        if (pick == 0)
            return std::nullopt; // a record without a key text
        if (pick < 5)
            return kinds[static_cast<std::size_t>(pick)];
        return "k" + std::to_string(random() % 40);
    };
    RecordKeys keys;
    std::vector<std::optional<std::string>> model;
    for (int step = 0; step < 4000; ++step) {
        std::optional<std::string> key = some_key();
        const std::optional<std::string_view> view =
            key ? std::optional<std::string_view>(*key) : std::nullopt;
        if (model.empty() || random() % 3 != 0) {
            ASSERT_TRUE(keys.append(view));
            model.push_back(key);
        } else {
            const std::size_t record = random() % model.size();
            ASSERT_TRUE(keys.replace(record, view));
            model[record] = key;
        }
        if (step == 2000)
            keys.reserve(10000); // a larger table in the middle of the changes
        const std::string probe = step % 7 == 0 ? "absent" : some_key().value_or("k1");
        ASSERT_EQ(keys.find(probe), first_place(model, probe)) << "step " << step;
    }
    ASSERT_EQ(keys.size(), model.size());
    for (const auto& key : model)
        if (key) {
            ASSERT_EQ(keys.find(*key), first_place(model, *key)) << *key;
        }
    keys.clear();
    EXPECT_EQ(keys.find("k1"), std::nullopt);
    EXPECT_EQ(keys.size(), 0u);
}

bool modify_code(RecordFileEngine& engine, int number, const std::string& code) {
    return engine.go_to_record(number) && engine.modify({{2, code}});
}

// Lookups by index answer from keys the engine keeps beside the file: after every kind of
// write, and after writes the file refused or took back, they must still find what a scan
// of the file finds.
class KeptKeysTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        fill();
    }

    void fill() {
        ASSERT_TRUE(open());
        for (const char* code : {"A", "B", "C", "B", "D"})
            add(std::string("n") + code, code);
    }

    // Every key of the file and `more_keys`, which it may not hold, looked up the engine's way.
    void expect_lookups_agree_with_scan(const std::vector<std::string>& more_keys = {"Z", ""}) {
        const std::vector<std::string> all = codes();
        std::vector<std::optional<std::string>> scanned(all.begin(), all.end());
        std::vector<std::string> probes = all;
        probes.insert(probes.end(), more_keys.begin(), more_keys.end());
        for (const std::string& key : probes) {
            SCOPED_TRACE("key '" + key + "'");
            const auto expected = first_place(scanned, key);
            ASSERT_TRUE(engine_.go_to_first());
            ASSERT_EQ(engine_.find_by_index(key), expected.has_value());
            if (expected) {
                EXPECT_EQ(engine_.record_number(), static_cast<int>(*expected) + 1);
                EXPECT_EQ(text(2), key);
            }
        }
    }
};

TEST_F(KeptKeysTest, LookupsFollowEveryKindOfWrite) {
    struct Case {
        const char* write;
        std::function<bool(RecordFileEngine&)> run;
        std::vector<std::string> codes_after;
    };
    const std::array<Case, 10> cases{{
        /* 0*/ {"add",
                [](RecordFileEngine& e) {
                    return e.add_record({std::string("e"), std::string("E")});
                },
                {"A", "B", "C", "B", "D", "E"}},
        /* 1*/
        {"add without the key field",
         [](RecordFileEngine& e) { return e.add_record({std::string("e")}); },
         {"A", "B", "C", "B", "D", ""}},
        /* 2*/
        {"modify the key",
         [](RecordFileEngine& e) { return modify_code(e, 3, "X"); },
         {"A", "B", "X", "B", "D"}},
        // The first of two equal keys changes: the second one is found from then on.
        /* 3*/
        {"modify the first of equal keys",
         [](RecordFileEngine& e) { return modify_code(e, 2, "Y"); },
         {"A", "Y", "C", "B", "D"}},
        /* 4*/
        {"modify a key into an earlier one",
         [](RecordFileEngine& e) { return modify_code(e, 5, "A"); },
         {"A", "B", "C", "B", "A"}},
        /* 5*/
        {"modify another field",
         [](RecordFileEngine& e) {
             return e.go_to_record(1) && e.modify({{1, std::string("renamed")}, {3, true}});
         },
         {"A", "B", "C", "B", "D"}},
        // A marked record is still found until the purge.
        /* 6*/
        {"delete",
         [](RecordFileEngine& e) { return e.go_to_record(2) && e.delete_record(); },
         {"A", "B", "C", "B", "D"}},
        /* 7*/
        {"delete and purge",
         [](RecordFileEngine& e) {
             return e.go_to_record(2) && e.delete_record() && e.go_to_record(3) &&
                    e.delete_record() && e.purge();
         },
         {"A", "B", "D"}},
        /* 8*/ {"clear", [](RecordFileEngine& e) { return e.clear(); }, {}},
        /* 9*/
        {"set the password",
         [](RecordFileEngine& e) { return modify_code(e, 1, "P") && e.set_password("changed"); },
         {"P", "B", "C", "B", "D"}},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE(std::string("row ") + std::to_string(row) + ": " + cases[row].write);
        engine_.close_all();
        std::filesystem::remove(file_);
        ASSERT_TRUE(RecordFile::create(file_, fields_, std::string(kPassword)));
        fill();
        expect_lookups_agree_with_scan();
        ASSERT_TRUE(cases[row].run(engine_));
        ASSERT_EQ(codes(), cases[row].codes_after);
        expect_lookups_agree_with_scan({"Z", "", "A", "B", "C", "D", "X", "Y"});
        // A record added after the write is found at its place.
        add("late", "L");
        expect_lookups_agree_with_scan();
    }
}

TEST_F(KeptKeysTest, RefusedWritesAndATakenBackAddRunLeaveLookupsRight) {
    refuse_writes(engine_, "UPDATE", "NEW.f2 = 'X'");
    EXPECT_FALSE(modify_code(engine_, 2, "X"));
    refuse_writes(engine_, "INSERT", "NEW.f2 = 'R'");
    EXPECT_FALSE(engine_.add_record({std::string("r"), std::string("R")}));
    add("after", "F");
    ASSERT_EQ(codes(), (std::vector<std::string>{"A", "B", "C", "B", "D", "F"}));
    expect_lookups_agree_with_scan({"X", "R"});

    // A write inside an add run that takes the whole group back: the commit fails, and what
    // the file holds decides.
    ASSERT_TRUE(execute(engine_.current_connection(),
                        "CREATE TEMP TRIGGER take_back BEFORE INSERT ON main.records WHEN "
                        "NEW.f2 = 'T' BEGIN SELECT RAISE(ROLLBACK, 'taken back'); END"));
    ASSERT_TRUE(engine_.begin_add_run());
    add("g1", "G1");
    add("g2", "B");
    EXPECT_FALSE(engine_.add_record({std::string("t"), std::string("T")}));
    EXPECT_FALSE(engine_.end_add_run());
    ASSERT_EQ(codes(), (std::vector<std::string>{"A", "B", "C", "B", "D", "F"}));
    expect_lookups_agree_with_scan({"G1", "T"});
    add("h", "H");
    expect_lookups_agree_with_scan({"G1", "T"});
}

} // namespace
} // namespace database::testing
