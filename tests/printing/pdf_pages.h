#pragma once

#include <QImage>
#include <QSizeF>

#include <filesystem>
#include <string>
#include <vector>

// Reads a printed PDF back with poppler's tools.

namespace printing {

struct PdfInfo {
    int pages = 0;
    QSizeF page_points; // size of the first page in points
};

PdfInfo pdf_info(const std::filesystem::path& pdf);
// The pages rendered at that resolution, in order.
std::vector<QImage> pdf_pages(const std::filesystem::path& pdf, int dots_per_inch);
// The number of pictures in the file, as pdfimages lists them.
int pdf_image_count(const std::filesystem::path& pdf);

} // namespace printing
