/*
 * Table tests for batch code generation. They cover stepping the serial part of a start code up or
 * down within its width, and runs in increasing, decreasing or copy mode that stop at the count or
 * at the serial limit. They also cover shuffling a generated list through an injected draw
 * function. ScriptedDraw replays fixed answers and records each upper bound asked for, so the
 * shuffle's moves can be checked exactly, while seeded_uniform_draw checks the same rules over
 * real draws.
 */
#include "generation/batch_codes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <set>

namespace generation {
namespace {

// The serial part is the last `width` digits. For example, with width 5 the serial part of
// "690123499999" is 99999, which has no successor.
struct StepCase {
    const char* code;
    int width;
    const char* up;   // nullptr: the serial limit
    const char* down; // nullptr: the serial limit
};

// Carries and borrows stay inside the serial part. In row 4, 1999 becomes 2000 and the prefix
// "690" is untouched, and a step past all nines or below all zeros gives no value.
constexpr std::array<StepCase, 8> kStepCases{{
    /* 0*/ {"690123456789", 5, "690123456790", "690123456788"},
    /* 1*/ {"690123499999", 5, nullptr, "690123499998"},
    /* 2*/ {"690123400000", 5, "690123400001", nullptr},
    /* 3*/ {"690123400100", 5, "690123400101", "690123400099"}, // leading zeros kept
    /* 4*/ {"6901999", 4, "6902000", "6901998"},
    /* 5*/ {"6909999", 4, nullptr, "6909998"},
    /* 6*/ {"123000", 3, "123001", nullptr},
    /* 7*/ {"123999", 3, nullptr, "123998"},
}};

TEST(BatchCodes, SerialPartStepsWithinItsWidth) {
    for (std::size_t i = 0; i < kStepCases.size(); ++i) {
        const StepCase& c = kStepCases[i];
        // Both directions are checked for every row, so each row covers a limit or a normal step
        // either way.
        const std::optional<std::string> up = increment_serial_part(c.code, c.width);
        const std::optional<std::string> down = decrement_serial_part(c.code, c.width);
        EXPECT_EQ(up.has_value(), c.up != nullptr) << "row " << i;
        if (up && c.up) {
            EXPECT_EQ(*up, c.up) << "row " << i;
        }
        EXPECT_EQ(down.has_value(), c.down != nullptr) << "row " << i;
        if (down && c.down) {
            EXPECT_EQ(*down, c.down) << "row " << i;
        }
    }
}

struct RunCase {
    symbols::SymbolType type;
    const char* start;
    BatchMode mode;
    long long count;
    std::vector<std::string> codes;
    RunEnd end;
};

// Generated codes carry their check digit, e.g. start 690123456789 gives 6901234567892. Row 1 has
// serial 99998 and count 5, and stops after 99998 and 99999.
const std::array<RunCase, 12> kRunCases{{
    /* 0*/ {symbols::kEan13,
            "690123456789",
            BatchMode::kIncreasing,
            3,
            {"6901234567892", "6901234567908", "6901234567915"},
            RunEnd::kCountReached},
    /* 1*/
    {symbols::kEan13,
     "690123499998",
     BatchMode::kIncreasing,
     5,
     {"6901234999983", "6901234999990"},
     RunEnd::kSerialLimit},
    /* 2*/ {symbols::kUpcE, "123000", BatchMode::kDecreasing, 3, {"1230004"}, RunEnd::kSerialLimit},
    /* 3*/
    {symbols::kEan8,
     "6901002",
     BatchMode::kDecreasing,
     3,
     {"69010026", "69010019", "69010002"},
     RunEnd::kCountReached},
    /* 4*/
    {symbols::kEan13,
     "690123456789",
     BatchMode::kCopy,
     3,
     {"6901234567892", "6901234567892", "6901234567892"},
     RunEnd::kCountReached},
    /* 5*/ {symbols::kEan13, "690123456789", BatchMode::kIncreasing, 0, {}, RunEnd::kCountReached},
    /* 6*/ {symbols::kEan13, "690123456789", BatchMode::kIncreasing, -2, {}, RunEnd::kCountReached},
    // The last code of a run may sit at the limit: no step follows it.
    /* 7*/
    {symbols::kEan13,
     "690123499998",
     BatchMode::kIncreasing,
     2,
     {"6901234999983", "6901234999990"},
     RunEnd::kCountReached},
    // A UPC-E run keeps the manufacturer number of its first code (12345 here): 123460 is of
    // manufacturer 12000, and 123454 of 12340.
    /* 8*/
    {symbols::kUpcE,
     "123456",
     BatchMode::kIncreasing,
     10,
     {"1234565", "1234572", "1234589", "1234596"},
     RunEnd::kSerialLimit},
    /* 9*/
    {symbols::kUpcE,
     "123456",
     BatchMode::kDecreasing,
     5,
     {"1234565", "1234558"},
     RunEnd::kSerialLimit},
    // 123454 is of manufacturer 12340, the start of 12300.
    /*10*/ {symbols::kUpcE, "123453", BatchMode::kIncreasing, 3, {"1234531"}, RunEnd::kSerialLimit},
    // 123405 has no standard form (it expands as 123454 does): not even the first code.
    /*11*/ {symbols::kUpcE, "123405", BatchMode::kCopy, 2, {}, RunEnd::kSerialLimit},
}};

TEST(BatchCodes, RunsStopAtTheSerialLimit) {
    for (std::size_t i = 0; i < kRunCases.size(); ++i) {
        const RunCase& c = kRunCases[i];
        // The "kept" entry shows that a run appends to the vector without clearing it. It is
        // removed before comparing.
        std::vector<std::string> codes{"kept"};
        int events = 0;
        const RunEnd end = generate_code_run(
            {.type = c.type, .start_digits = c.start, .count = c.count, .mode = c.mode}, codes,
            [&] { ++events; });
        codes.erase(codes.begin());
        EXPECT_EQ(codes, c.codes) << "row " << i;
        EXPECT_EQ(end, c.end) << "row " << i;
        EXPECT_EQ(events, static_cast<int>(c.codes.size())) << "row " << i;
    }
}

// Answers the draws from a list and records the ranges asked for.
struct ScriptedDraw {
    std::deque<std::size_t> answers;
    std::vector<std::size_t> uppers;
    // The returned lambda captures this, so the ScriptedDraw must outlive every call. Each call
    // consumes one scripted answer, and the list must hold enough answers for the shuffle.
    UniformDraw draw() {
        return [this](std::size_t upper) {
            uppers.push_back(upper);
            const std::size_t answer = answers.front();
            answers.pop_front();
            return answer;
        };
    }
};

struct ShuffleCase {
    std::deque<std::size_t> draws;
    std::vector<std::string> order;
};

// Draws are 1-based. The rows show the code at the first drawn place (1 to 3) ending up at the
// second drawn place (1 to 2): {3,1} moves c to the front and {3,2} puts it between a and b.
const std::array<ShuffleCase, 6> kShuffleOfThree{{
    /* 0*/ {{1, 1}, {"a", "b", "c"}},
    /* 1*/ {{1, 2}, {"b", "a", "c"}},
    /* 2*/ {{2, 1}, {"b", "a", "c"}},
    /* 3*/ {{2, 2}, {"a", "b", "c"}},
    /* 4*/ {{3, 1}, {"c", "a", "b"}},
    /* 5*/ {{3, 2}, {"a", "c", "b"}},
}};

TEST(BatchCodes, ShuffleOfThreeMovesOneCodeNeverToTheLastPlace) {
    for (std::size_t i = 0; i < kShuffleOfThree.size(); ++i) {
        ScriptedDraw draw{.answers = kShuffleOfThree[i].draws, .uppers = {}};
        std::vector<std::string> codes{"a", "b", "c"};
        shuffle_generated_codes(codes, draw.draw());
        EXPECT_EQ(codes, kShuffleOfThree[i].order) << "row " << i;
        // A list of three makes exactly one move: one draw up to 3, then one up to 2.
        EXPECT_EQ(draw.uppers, (std::vector<std::size_t>{3, 2})) << "row " << i;
    }
    // With a real source every seed gives one of the orders above.
    const std::set<std::vector<std::string>> reachable{
        {"a", "b", "c"}, {"b", "a", "c"}, {"c", "a", "b"}, {"a", "c", "b"}};
    std::set<std::vector<std::string>> seen;
    for (std::uint64_t seed = 0; seed < 200; ++seed) {
        std::vector<std::string> codes{"a", "b", "c"};
        shuffle_generated_codes(codes, seeded_uniform_draw(seed));
        EXPECT_TRUE(reachable.contains(codes)) << "seed " << seed;
        seen.insert(codes);
    }
    // Over 200 seeds every reachable order appears at least once.
    EXPECT_EQ(seen, reachable);
}

TEST(BatchCodes, ShuffleDrawsSizeDivThreeTimesAndKeepsEveryCode) {
    // Lists shorter than three make no draws and stay as they were.
    for (const std::size_t size : {0u, 1u, 2u}) {
        ScriptedDraw draw;
        std::vector<std::string> codes(size, "x");
        for (std::size_t i = 0; i < size; ++i)
            codes[i] = std::to_string(i);
        const std::vector<std::string> before = codes;
        shuffle_generated_codes(codes, draw.draw());
        EXPECT_EQ(codes, before) << size;
        EXPECT_TRUE(draw.uppers.empty()) << size;
    }
    std::vector<std::string> codes;
    for (int i = 0; i < 1000; ++i)
        codes.push_back(std::to_string(i));
    std::vector<std::string> shuffled = codes;
    std::size_t draws = 0;
    const UniformDraw source = seeded_uniform_draw(7);
    shuffle_generated_codes(shuffled, [&](std::size_t upper) {
        ++draws;
        const std::size_t drawn = source(upper);
        // Every draw the real source gives lies in 1 to upper.
        EXPECT_GE(drawn, 1u);
        EXPECT_LE(drawn, upper);
        return drawn;
    });
    // 1000 codes give 1000 / 3 = 333 moves of two draws each.
    EXPECT_EQ(draws, 2u * 333);
    EXPECT_NE(shuffled, codes);
    // Sorting both lists shows the shuffle only reorders: no code is lost or duplicated.
    std::sort(shuffled.begin(), shuffled.end());
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(shuffled, codes);
}

} // namespace
} // namespace generation
