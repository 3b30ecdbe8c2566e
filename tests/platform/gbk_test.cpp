/*
 * Tests conversion between UTF-8 and GBK in both directions and gbk_length, the GBK byte count of
 * a UTF-8 text. Characters with no form on the other side become a replacement mark, and the text
 * around them is kept.
 */
#include "platform/gbk.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Gbk, ChineseTextsTakeTwoBytesACharacterAndComeBackWhole) {
    struct GbkCase {
        const char* utf8;
        const char* gbk;
        std::size_t length;
    };
    const GbkCase cases[] = {
        /* 0*/ {"6901234567892", "6901234567892", 13},
        /* 1*/ {"宋体", "\xCB\xCE\xCC\xE5", 4},
        /* 2*/ {"条码 A", "\xCC\xF5\xC2\xEB A", 6},
        /* 3*/ {"", "", 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(utf8_to_gbk(cases[i].utf8), cases[i].gbk) << "row " << i;
        EXPECT_EQ(gbk_to_utf8(cases[i].gbk), cases[i].utf8) << "row " << i;
        // CJK characters count two bytes and ASCII one: "条码 A" gives 2 + 2 + 1 + 1 = 6.
        EXPECT_EQ(gbk_length(cases[i].utf8), cases[i].length) << "row " << i;
    }
}

TEST(Gbk, WhatCannotBeConvertedIsReplacedAndTheRestKept) {
    EXPECT_EQ(utf8_to_gbk("a\xF0\x9F\x98\x80"
                          "b"),
              "a?b"); // an emoji has no GBK form
    // The literals are split so that "b" is not read as part of the hex escape; an invalid GBK
    // byte comes back as U+FFFD in UTF-8.
    EXPECT_EQ(gbk_to_utf8("a\xFF"
                          "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_EQ(utf8_to_gbk("a\xC3"), "a?"); // a cut-off sequence at the end
}

} // namespace
} // namespace platform
