/*
 * Tests the plain text helpers of the records and the picture helpers. Dates are written as year,
 * month and day with no leading zeros and read back strictly. Prices get a currency sign only when
 * their text is not empty. A product's picture is found by its code in a folder, and picture files
 * are read into images only when they are whole and of a sane size.
 */
#include "database/product_picture.h"
#include "database/record_texts.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <QImage>

#include <array>

namespace database {
namespace {

TEST(DateText, WrittenWithoutLeadingZerosAndReadBack) {
    // The fourth value given to date_only_text leaves the written text unchanged in both checks.
    EXPECT_EQ(date_only_text({2014, 1, 5, 0}), "2014年1月5日");
    EXPECT_EQ(date_only_text({2014, 10, 25, 0}), "2014年10月25日");
    struct Case {
        const char* text;
        bool valid;
        int year, month, day;
    };
    // Row 2 shows that the reader takes leading zeros the writer never writes. Row 3 shows that an
    // impossible calendar day is refused. Rows 5 and 6 show that another separator or a leading
    // space is refused, not trimmed.
    static const std::array<Case, 7> cases{{
        /* 0*/ {"2014年1月5日", true, 2014, 1, 5},
        /* 1*/ {"2014年10月25日", true, 2014, 10, 25},
        /* 2*/ {"2014年01月05日", true, 2014, 1, 5},
        /* 3*/ {"2014年2月30日", false, 0, 0, 0},
        /* 4*/ {"", false, 0, 0, 0},
        /* 5*/ {"2014-1-5", false, 0, 0, 0},
        /* 6*/ {" 2014年1月5日", false, 0, 0, 0},
    }};
    for (std::size_t row = 0; row < cases.size(); ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        const auto date = date_from_text(cases[row].text);
        // ASSERT stops this row here, so the fields below are read only when the expected validity
        // held.
        ASSERT_EQ(date.has_value(), cases[row].valid);
        if (date) {
            EXPECT_EQ(date->year, cases[row].year);
            EXPECT_EQ(date->month, cases[row].month);
            EXPECT_EQ(date->day, cases[row].day);
        }
    }
}

TEST(CurrencyPrefix, OnlyForNonEmptyPrices) {
    EXPECT_EQ(with_currency_prefix("3.5", true), "￥3.5");
    EXPECT_EQ(with_currency_prefix("3.5", false), "$3.5");
    EXPECT_EQ(with_currency_prefix("", true), "");
    EXPECT_EQ(with_currency_prefix("", false), "");
    // A single space counts as a price, so only the truly empty text goes without a sign.
    EXPECT_EQ(with_currency_prefix(" ", true), "￥ ");
}

TEST(ProductPicture, FirstFileOfTheCodeWithAnyExtension) {
    test_support::ScratchFolder scratch;
    const auto folder = scratch / "pic";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(find_product_picture(folder, "123"), std::nullopt);
    // Only "123.png" and "123.bmp" carry the code as their whole stem; the others hold it as a
    // prefix, a suffix or with no extension.
    for (const char* name : {"1234.png", "123", "0123.bmp", "123.png", "123.bmp"})
        test_support::write_file(folder / name, "x");
    // The expected name fixes which of the two matching files wins.
    EXPECT_EQ(find_product_picture(folder, "123"), "123.bmp");
    EXPECT_EQ(find_product_picture(folder, "12"), std::nullopt);
    // A missing folder yields no picture rather than an error.
    EXPECT_EQ(find_product_picture(scratch / "absent", "123"), std::nullopt);
    // A code is matched against names, never used as a path.
    EXPECT_EQ(find_product_picture(folder, "../pic/123"), std::nullopt);
}

TEST(ProductPicture, ReadsJpegBmpAndPngAndRefusesOtherBytes) {
    test_support::ScratchFolder scratch;
    const QImage jpeg = read_picture_file(std::filesystem::path(TEST_SOURCE_DIR) / "database" /
                                          "fixtures" / "red_16x8.jpg");
    ASSERT_EQ(jpeg.size(), QSize(16, 8));
    // JPEG is lossy, so the centre pixel is checked against bounds instead of an exact red.
    const QColor pixel = jpeg.pixelColor(8, 4);
    EXPECT_GT(pixel.red(), 240);
    EXPECT_LT(pixel.green(), 16);

    QImage green(5, 3, QImage::Format_RGB32);
    green.fill(Qt::green);
    // BMP and PNG keep pixels exactly, so the read colour must equal the written one.
    for (const char* format : {"BMP", "PNG"}) {
        SCOPED_TRACE(format);
        const auto file = scratch / (std::string("picture.") + format);
        ASSERT_TRUE(green.save(QString::fromStdString(file.string()), format));
        const QImage read = read_picture_file(file);
        EXPECT_EQ(read.size(), QSize(5, 3));
        EXPECT_EQ(read.pixelColor(2, 1), QColor(Qt::green));
    }
    // A damaged JPEG (cut after its header) and bytes of no picture give no picture.
    const std::string whole = test_support::read_file(std::filesystem::path(TEST_SOURCE_DIR) /
                                                      "database" / "fixtures" / "red_16x8.jpg");
    // Forty bytes keep the start of the file but drop the picture data.
    test_support::write_file(scratch / "cut.jpg", whole.substr(0, 40));
    EXPECT_TRUE(read_picture_file(scratch / "cut.jpg").isNull());
    // A header that claims 20000 x 20000 pixels gives no picture rather than gigabytes.
    std::string huge = whole;
    const std::size_t frame = huge.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // In a baseline frame header, after the two marker bytes, two length bytes and one precision
    // byte, the next four bytes hold the height and width.
    huge.replace(frame + 5, 4, "\x4E\x20\x4E\x20");
    test_support::write_file(scratch / "huge.jpg", huge);
    EXPECT_TRUE(read_picture_file(scratch / "huge.jpg").isNull());
    test_support::write_file(scratch / "text.jpg", "not a picture");
    EXPECT_TRUE(read_picture_file(scratch / "text.jpg").isNull());
    EXPECT_TRUE(read_picture_file(scratch / "absent.png").isNull());
}

} // namespace
} // namespace database
