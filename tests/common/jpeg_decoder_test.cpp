#include "common/jpeg_decoder.h"
#include "jpeg_writer.h"

#include <QColor>
#include <QImageReader>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace common {
namespace {

using testing::JpegLook;
using testing::write_jpeg;

QImage decode(const std::string& file) {
    return decode_jpeg(file.data(), file.size());
}

void expect_near(const QColor& read, const QColor& expected, const std::string& where) {
    EXPECT_LE(std::abs(read.red() - expected.red()), 8) << where;
    EXPECT_LE(std::abs(read.green() - expected.green()), 8) << where;
    EXPECT_LE(std::abs(read.blue() - expected.blue()), 8) << where;
}

// Print shops save CMYK and YCCK files; with an Adobe marker the inks are stored inverted.
TEST(JpegDecoder, FourColourFilesGiveTheirColoursInRgb) {
    struct Ink {
        int c, m, y, k; // 255 = full ink
        QColor colour;
    };
    const std::array<Ink, 4> inks{{
        /* 0*/ {0, 255, 255, 0, QColor(255, 0, 0)},
        /* 1*/ {255, 255, 0, 0, QColor(0, 0, 255)},
        /* 2*/ {0, 0, 0, 0, QColor(255, 255, 255)},
        /* 3*/ {0, 0, 0, 128, QColor(127, 127, 127)},
    }};
    struct Look {
        JpegLook look;
        const char* note;
    };
    const std::array<Look, 3> looks{{
        /* 0*/ {{JCS_CMYK, JCS_CMYK, true, false}, "Adobe CMYK, inverted"},
        /* 1*/ {{JCS_CMYK, JCS_YCCK, true, false}, "Adobe YCCK, inverted"},
        /* 2*/ {{JCS_CMYK, JCS_CMYK, false, false}, "plain CMYK"},
    }};
    for (const Look& look : looks) {
        const bool inverted = look.look.adobe_marker;
        // Stripes of 8 pixels, one per ink, so that each block holds one colour.
        const std::string file = write_jpeg(32, 8, look.look, [&](int x, int) {
            const Ink& ink = inks[x / 8];
            std::vector<JSAMPLE> samples;
            for (int s : {ink.c, ink.m, ink.y, ink.k})
                samples.push_back(static_cast<JSAMPLE>(inverted ? 255 - s : s));
            return samples;
        });
        const QImage image = decode(file);
        ASSERT_EQ(image.size(), QSize(32, 8)) << look.note;
        for (std::size_t i = 0; i < inks.size(); ++i)
            expect_near(image.pixelColor(static_cast<int>(i) * 8 + 4, 4), inks[i].colour,
                        std::string(look.note) + " ink " + std::to_string(i));
    }
}

TEST(JpegDecoder, ProgressiveRgbStillDecodes) {
    const std::string file = write_jpeg(24, 16, {.progressive = true}, [](int x, int) {
        return x < 8 ? std::vector<JSAMPLE>{0, 200, 0} : std::vector<JSAMPLE>{10, 20, 250};
    });
    const QImage image = decode(file);
    ASSERT_EQ(image.size(), QSize(24, 16));
    expect_near(image.pixelColor(3, 3), QColor(0, 200, 0), "green");
    expect_near(image.pixelColor(20, 12), QColor(10, 20, 250), "blue");
}

// Replaces the frame's height and width (SOF2) of a progressive file.
std::string with_size(std::string file, int width, int height) {
    const std::size_t frame = file.find("\xFF\xC2");
    EXPECT_NE(frame, std::string::npos);
    file[frame + 5] = static_cast<char>(height >> 8);
    file[frame + 6] = static_cast<char>(height & 0xFF);
    file[frame + 7] = static_cast<char>(width >> 8);
    file[frame + 8] = static_cast<char>(width & 0xFF);
    return file;
}

// A small progressive file may claim a picture just inside the bound; the library's
// coefficient buffers for it would take as much again, and more.
TEST(JpegDecoder, LibraryBuffersCountAgainstTheBound) {
    const std::uint64_t limit = std::uint64_t(QImageReader::allocationLimit()) * 1024 * 1024;
    ASSERT_LT(std::uint64_t{6500} * 6500 * 3, limit);
    const std::string small = write_jpeg(8, 8, {.progressive = true}, [](int, int) {
        return std::vector<JSAMPLE>{90, 90, 90};
    });
    const std::string huge = with_size(small, 6500, 6500);
    ASSERT_LT(huge.size(), 1000u);
    EXPECT_TRUE(decode(huge).isNull());
}

// The same scan over and over: the library only warns about the progression, and each scan
// costs a pass over the picture.
TEST(JpegDecoder, TooManyScansGiveNoPicture) {
    const std::string file = write_jpeg(16, 16, {.progressive = true}, [](int, int) {
        return std::vector<JSAMPLE>{1, 2, 3};
    });
    const std::size_t last_scan = file.rfind("\xFF\xDA");
    ASSERT_NE(last_scan, std::string::npos);
    const std::string scan = file.substr(last_scan, file.size() - 2 - last_scan);
    std::string repeated = file.substr(0, file.size() - 2);
    for (int i = 0; i < 2000; ++i)
        repeated += scan;
    repeated += "\xFF\xD9";
    ASSERT_FALSE(decode(file).isNull());
    EXPECT_TRUE(decode(repeated).isNull());
}

} // namespace
} // namespace common
