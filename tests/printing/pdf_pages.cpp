/*
 * Reads printed PDFs back by running the poppler command-line tools through QProcess and parsing
 * their standard output: pdfinfo for the page count and size, pdftoppm for one PNG per page, and
 * pdfimages for the number of images.
 */
#include "pdf_pages.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

namespace printing {
namespace {

// Waits up to 60 seconds and keeps only standard output. A program that fails or times out yields
// whatever output it printed, possibly nothing.
QString run(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

PdfInfo pdf_info(const std::filesystem::path& pdf) {
    const QString out = run("pdfinfo", {QString::fromStdString(pdf.string())});
    PdfInfo info;
    // If either pattern is absent, its field keeps its default. Only the first page-size line is
    // matched.
    const auto pages = QRegularExpression(R"(Pages:\s+(\d+))").match(out);
    if (pages.hasMatch())
        info.pages = pages.captured(1).toInt();
    const auto size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(out);
    if (size.hasMatch())
        info.page_points = QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble());
    return info;
}

std::vector<QImage> pdf_pages(const std::filesystem::path& pdf, int dots_per_inch) {
    // The PNGs go into a folder named after the PDF's stem with "-pages" added, next to the PDF.
    // pdftoppm names them page-N.png there, and they are collected by name.
    const std::filesystem::path folder = pdf.parent_path() / (pdf.stem().string() + "-pages");
    std::filesystem::create_directories(folder);
    run("pdftoppm",
        {"-r", QString::number(dots_per_inch), "-png", QString::fromStdString(pdf.string()),
         QString::fromStdString((folder / "page").string())});
    QDir dir(QString::fromStdString(folder.string()));
    std::vector<QImage> pages;
    for (const QString& name : dir.entryList({"page-*.png"}, QDir::Files, QDir::Name))
        pages.emplace_back(dir.filePath(name));
    return pages;
}

int pdf_image_count(const std::filesystem::path& pdf) {
    const QStringList lines = run("pdfimages", {"-list", QString::fromStdString(pdf.string())})
                                  .split('\n', Qt::SkipEmptyParts);
    // pdfimages -list prints two header lines before one line per image. max turns empty output
    // into 0.
    return std::max(0, static_cast<int>(lines.size()) - 2); // two header lines
}

} // namespace printing
