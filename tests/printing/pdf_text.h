#pragma once

#include <QProcess>
#include <QString>

#include <filesystem>
#include <string>

namespace printing {

// What `pdftotext -layout` reads from a printed PDF.
inline std::string pdf_text(const std::filesystem::path& pdf) {
    QProcess process;
    process.start("pdftotext", {"-layout", QString::fromStdString(pdf.string()), "-"});
    process.waitForFinished(60000);
    return process.readAllStandardOutput().toStdString();
}

} // namespace printing
