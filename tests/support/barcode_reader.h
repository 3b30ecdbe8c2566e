#pragma once

#include <QImage>
#include <QRect>

#include <string>
#include <vector>

namespace test_support {

struct ReadSymbol {
    std::string type; // as the reader names it: "EAN-13", "EAN-8", "UPC-A", "UPC-E"
    std::string data;
    QRect location; // the box around the points where the reader saw the symbol, in pixels
};

// Every symbol the zbar reader finds in the picture, with UPC-A and UPC-E reported as such.
std::vector<ReadSymbol> read_barcodes(const QImage& picture);

} // namespace test_support
