#pragma once

#include <QImage>
#include <QRect>

#include <string>
#include <vector>

namespace test_support {

struct ReadSymbol {
    std::string type; // as the readers name it: "EAN-13", "EAN-8", "UPC-A", "UPC-E"
    std::string data;
    QRect location; // the box around the points where the reader saw the symbol, in pixels
};

// Two independent public readers: a picture that both read as the drawn code scans on the
// common scanners, and one that either reads as another code is a wrong label.
enum class Reader { kZbar, kZxing };

// Every symbol the reader finds in the picture, with UPC-A and UPC-E reported as such and the
// data as zbar gives it (UPC-E with its number system digit, eight digits in all).
std::vector<ReadSymbol> read_barcodes(const QImage& picture, Reader reader = Reader::kZbar);

} // namespace test_support
