/*
 * Checks report drawing at three levels. draw_report_page is checked on a recording target, at
 * exact coordinates, after paginate_report. The printer target, which joins cell edges into long
 * lines, is checked against the plain painter target pixel for pixel, on images and on PDFs
 * rasterised with pdftoppm. This includes texts laid out ahead by the page shaper. print_report
 * output is checked through pdftotext. Grid widths and heights are in tenths of a millimetre,
 * while drawn coordinates come out in hundredths, so a margin of 180 draws at 1800.
 */
#include "printing/report_drawing.h"
#include "printing/report_page_shaper.h"
#include "printing/report_printer_target.h"
#include "printing/report_printing.h"
#include "printing/report_table_builder.h"

#include "common/recording_target.h"
#include "pdf_pages.h"
#include "pdf_text.h"
#include "report_fixtures.h"
#include "support/scratch_folder.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace printing {
namespace {

// Two columns 500 and 300 wide; title, padded page header, ruled titles and one data row.
ReportGrid small_page() {
    // Rectangles are given as row, column, row count and column count. Row 2 is merged across both
    // columns, and the ruling covers rows 3 and 4 in both columns. Row 3 takes the default height
    // that the coordinates below show.
    ReportGrid grid(4, 2);
    grid.set_header_rows(3);
    grid.set_row_kinds(4, 1, RowKind::kData);
    grid.set_column_width(1, 500);
    grid.set_column_width(2, 300);
    grid.set_row_heights(1, 1, 100);
    grid.set_row_heights(2, 2, 60);
    grid.set_row_heights(4, 1, 50);
    grid.merge({2, 1, 1, 2});
    grid.set_text(2, 1, "甲    乙");
    grid.set_padded({2, 1, 1, 2}, true);
    grid.set_alignment({2, 1, 1, 2}, kAlignBottomLeft);
    grid.set_text(3, 1, "名称");
    grid.set_alignment({3, 1, 1, 2}, kAlignMiddleCentre);
    grid.set_background({3, 1, 1, 2}, 0x00FF00);
    grid.set_text(4, 1, "12");
    grid.set_alignment({4, 1, 1, 1}, 6);
    grid.add_ruling({3, 1, 2, 2}, kRuleAll);
    ReportPrintSettings settings = grid.print_settings();
    settings.left = settings.top = settings.bottom = 180;
    settings.page_number_position = 5;
    grid.set_print_settings(settings);
    return grid;
}

TEST(ReportDrawing, DrawsOnePageExactly) {
    const ReportGrid grid = small_page();
    const ReportLayout layout = paginate_report(grid, kA4Paper);
    ASSERT_EQ(layout.pages.size(), 1u);
    common::RecordingTarget target;
    draw_report_page(target, grid, layout, 0);

    // Columns at 1800, 6800, 9800; rows at 1800, 2800, 3400, 4000, 4500 (hundredths).
    using Box = std::array<int, 4>;
    std::vector<Box> fills;
    for (const common::DrawCall& call : target.calls_of(common::DrawKind::kFillRect))
        fills.push_back({call.x1, call.y1, call.x2, call.y2});
    // Only the row 3 band is filled, once for each cell.
    EXPECT_EQ(fills, (std::vector<Box>{{1800, 3400, 6800, 4000}, {6800, 3400, 9800, 4000}}));

    std::vector<Box> lines;
    for (const common::DrawCall& call : target.calls_of(common::DrawKind::kLine))
        lines.push_back({call.x1, call.y1, call.x2, call.y2});
    // Each edge is drawn once. Row 3 draws left, top and right edges, and the shared edge between
    // the rows comes only as row 4's top. Bottom edges appear only on the last row.
    EXPECT_EQ(lines, (std::vector<Box>{{1800, 3400, 1800, 4000},
                                       {1800, 3400, 6800, 3400},
                                       {6800, 3400, 6800, 4000},
                                       {6800, 3400, 9800, 3400},
                                       {9800, 3400, 9800, 4000},
                                       {1800, 4000, 1800, 4500},
                                       {1800, 4000, 6800, 4000},
                                       {1800, 4500, 6800, 4500},
                                       {6800, 4000, 6800, 4500},
                                       {6800, 4000, 9800, 4000},
                                       {6800, 4500, 9800, 4500},
                                       {9800, 4000, 9800, 4500}}));

    // Size 30 draws in 9 points: "12" is 378 x 378, "名称" 630 wide, "中" 315.
    using Text = std::tuple<std::string, int, int>;
    std::vector<Text> texts;
    for (const common::DrawCall& call : target.calls_of(common::DrawKind::kText))
        texts.push_back({call.text, call.x1, call.y1});
    // 甲 sits 50 in from the column edge. 乙 follows after one 315-wide character and four 157-wide
    // blanks. "12" ends 50 short of 6800. The page number is centred on the 21000-wide page.
    EXPECT_EQ(texts, (std::vector<Text>{{"甲", 1850, 2972},
                                        {"乙", 1850 + 315 + 4 * 157, 2972},
                                        {"名称", 3985, 3511},
                                        {"12", 6800 - 50 - 378, 4061},
                                        {"第 1 页 共 1 页", (21000 - 2583) / 2, 28611}}));
}

TEST(ReportDrawing, RepeatsTheHeaderRowsOnEveryPage) {
    ReportGrid grid = small_page();
    grid.append_rows(2);
    grid.set_text(5, 1, "第二行");
    grid.set_text(6, 1, "第三行");
    // Rows 4 to 6 are 2000 tenths tall, which is 20000 hundredths, so each takes a page of its own
    // and there are 3 pages.
    grid.set_row_heights(4, 3, 2000); // one data row a page
    grid.set_alignment({4, 1, 3, 1}, 6);
    const ReportLayout layout = paginate_report(grid, kA4Paper);
    ASSERT_EQ(layout.pages.size(), 3u);
    const std::array<const char*, 3> rows{"12", "第二行", "第三行"};
    for (int page = 0; page < 3; ++page) {
        common::RecordingTarget target;
        draw_report_page(target, grid, layout, page);
        EXPECT_EQ(target.texts_of("名称").size(), 1u) << page;
        ASSERT_EQ(target.texts_of(rows[page]).size(), 1u) << page;
        // The repeated header ends at 4000, and each data text is centred in its 20000 height.
        EXPECT_EQ(target.texts_of(rows[page])[0].y1, 4000 + (20000 - 378) / 2) << page;
        EXPECT_EQ(target.texts_of(report_page_number_text(page + 1, 3)).size(), 1u);
    }
}

TEST(ReportDrawing, ScalesLengthsAndFontsToFitTheWidth) {
    ReportGrid grid = small_page();
    grid.set_column_width(1, 3300);
    // 3800 tenths of columns on 1900 printable gives a factor of 0.5. The right rule comes out at
    // 1000 + 3800 * 10 * 0.5 = 20000.
    grid.set_column_width(2, 500); // 3800 wide on 1900 printable: half size
    ReportPrintSettings settings = grid.print_settings();
    settings.left = 100;
    settings.fit_to_width = true;
    grid.set_print_settings(settings);
    common::RecordingTarget target;
    draw_report_page(target, grid, paginate_report(grid, kA4Paper), 0);
    // The fifth line is the first row's right edge, at the same index as in the list drawn by the
    // first test.
    const common::DrawCall right_rule = target.calls_of(common::DrawKind::kLine)[4];
    EXPECT_EQ(right_rule.x1, 1000 + 19000);
    EXPECT_EQ(target.texts_of("12")[0].state.font.size, 4); // 9.09 x 0.5 points
}

// The printer target joins the cell edges into long lines and writes texts without moving the
// origin: the page it draws must have exactly the pixels of the plain painter target's.
std::vector<ReportGrid> styled_grids() {
    // The priced list is built once for each of the four line styles, with statistics totals, a
    // serial column and row colours.
    std::vector<ReportGrid> grids;
    const ReportSource source = priced_list();
    for (int style = 1; style <= 4; ++style) {
        ReportRequest request = all_columns_of(source);
        request.serial_column = true;
        request.line_style = style;
        request.totals_mode = TotalsMode::kStatistics;
        request.footer_parts = {"2026-12-16"};
        request.colours = {.scheme = 2, .title = 0xC0C0C0, .odd = 0xFFFFE0, .even = 0xE0FFFF};
        FormulaEvaluator evaluator;
        grids.push_back(build_report_table(source, request, evaluator, kA4Paper).grid);
    }
    // A merged row in the middle breaks the inner edge between the columns.
    ReportGrid broken = small_page();
    broken.append_rows(2);
    broken.merge({5, 1, 1, 2});
    // The ruling runs over rows 3 to 6, across the merged row 5.
    broken.add_ruling({3, 1, 4, 2}, kRuleAll);
    grids.push_back(broken);
    return grids;
}

// Page 1 through the printer target (joined) or the plain painter target.
void draw_first_page(QPainter& painter, const ReportGrid& grid, bool joined) {
    const ReportLayout layout = paginate_report(grid, kA4Paper);
    // The joined target must have finish_page called to draw the lines it has gathered, while the
    // plain target draws at once.
    if (joined) {
        ReportPrinterTarget target(painter);
        draw_report_page(target, grid, layout, 0);
        target.finish_page();
    } else {
        common::ActivePainterTarget target(painter);
        draw_report_page(target, grid, layout, 0);
    }
}

// One data row of narrow cells whose texts are wider than they are: a code written from the
// left, a long name centred and a sum written from the right, between texts that fit.
struct OverfullCell {
    int column;
    const char* text;
    int alignment;
    const char* visible; // what the PDF holds: a part of a text, marks for a number
};
// Each row gives the column, the text, its alignment and the piece that must remain in the PDF.
// That piece is a fragment of clipped text, or marks in place of a number.
constexpr std::array<OverfullCell, 3> kOverfullCells{{
    /* 0*/ {1, "6900012345004", kAlignMiddleLeft, "###"},
    /* 1*/ {3, "Tolvane科技有限公司Tolvane科技", kAlignMiddleCentre, "有限"},
    /* 2*/ {5, "1,234,567.50", 6, "###"},
}};

// The row with the texts of the given overfull cells.
ReportGrid overfull_row(const std::vector<OverfullCell>& written) {
    ReportGrid grid(1, 5);
    grid.set_header_rows(0);
    grid.set_row_kinds(1, 1, RowKind::kData);
    grid.set_row_heights(1, 1, 80);
    // Odd columns are 150 wide and hold the overfull texts. The 300-wide even columns hold
    // neighbouring texts that fit.
    for (int c = 1; c <= 5; ++c)
        grid.set_column_width(c, c % 2 == 1 ? 150 : 300);
    grid.set_text(1, 2, "EAN-13");
    grid.set_text(1, 4, "PDF417");
    grid.set_alignment({1, 2, 1, 1}, kAlignMiddleLeft);
    grid.set_alignment({1, 4, 1, 1}, 6);
    for (const OverfullCell& cell : written) {
        grid.set_alignment({1, cell.column, 1, 1}, cell.alignment);
        grid.set_text(1, cell.column, cell.text);
    }
    return grid;
}

// On the preview an overfull text changes no pixel outside its cell.
TEST(ReportDrawing, KeepsEachTextInsideItsCellOnThePreview) {
    constexpr int kDpi = 300;
    auto draw = [](const ReportGrid& grid) {
        // The width is A4 at 300 dpi: tenths of a millimetre times 300 / 254. The dots per metre
        // match that resolution so that fonts are sized at 300 dpi. 400 rows cover the single data
        // row.
        QImage page(kA4Paper.width * kDpi / 254, 400, QImage::Format_RGB32);
        page.setDotsPerMeterX(kDpi * 10000 / 254);
        page.setDotsPerMeterY(kDpi * 10000 / 254);
        page.fill(Qt::white);
        QPainter painter(&page);
        draw_first_page(painter, grid, true);
        return page;
    };
    const QImage without = draw(overfull_row({}));
    for (const OverfullCell& cell : kOverfullCells) {
        const ReportGrid grid = overfull_row({cell});
        const QImage with = draw(grid);
        // The cell's edges are worked out in hundredths of a millimetre, the margin plus the
        // earlier columns, each times 10. Multiplying by dpi / 2540 then gives pixels.
        int left = grid.print_settings().left * 10;
        for (int c = 1; c < cell.column; ++c)
            left += grid.column_width(c) * 10;
        const int top = grid.print_settings().top * 10;
        const QRectF box(
            QPointF(left, top) * kDpi / 2540.0,
            QPointF(left + grid.column_width(cell.column) * 10, top + grid.row_height(1) * 10) *
                kDpi / 2540.0);
        int inside = 0;
        int outside = 0;
        // Pixels are compared at their centres with and without the overfull text. Every
        // difference must fall inside the cell, and at least one must.
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y))
                    ++(box.contains(x + 0.5, y + 0.5) ? inside : outside);
        EXPECT_GT(inside, 0) << cell.text;
        EXPECT_EQ(outside, 0) << cell.text;
    }
}

TEST(ReportPrinting, PrintsOnlyWhatFitsEachCellToPdf) {
    test_support::ScratchFolder scratch;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((scratch / "cells.pdf").string()));
    // All three overfull cells are written in one row, so clipping has to keep each away from its
    // neighbours.
    print_report(overfull_row({kOverfullCells.begin(), kOverfullCells.end()}), printer);
    const std::string text = pdf_text(scratch / "cells.pdf");
    for (const char* neighbour : {"EAN-13", "PDF417"})
        EXPECT_NE(text.find(neighbour), std::string::npos) << neighbour << " in\n" << text;
    for (const OverfullCell& cell : kOverfullCells) {
        EXPECT_EQ(text.find(cell.text), std::string::npos) << cell.text << " in\n" << text;
        EXPECT_NE(text.find(cell.visible), std::string::npos) << cell.visible << " in\n" << text;
    }
    // The code must not run into its neighbour's text. No digits of the code or the sum may show,
    // so the numbers are replaced whole by marks.
    EXPECT_EQ(text.find("6900012345004EAN-13"), std::string::npos) << text;
    for (const char* piece : {"690001", "567"})
        EXPECT_EQ(text.find(piece), std::string::npos) << piece << " in\n" << text;
}

TEST(ReportPrinterTarget, DrawsThePixelsOfThePlainTarget) {
    const std::vector<ReportGrid> grids = styled_grids();
    for (std::size_t g = 0; g < grids.size(); ++g) {
        auto draw = [&](bool joined) {
            QImage page(827, 1169, QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            draw_first_page(painter, grids[g], joined);
            return page;
        };
        // Exact image equality, over every pixel.
        EXPECT_TRUE(draw(true) == draw(false)) << "grid " << g;
    }
}

// Each grid on a PDF page of its own, drawn by `draw`.
void print_pages(const std::vector<ReportGrid>& grids, const std::filesystem::path& pdf,
                 const std::function<void(QPrinter&, QPainter&, std::size_t)>& draw) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf.string()));
    // The page setup is taken from the first grid and serves every page.
    prepare_report_printer(grids[0], printer, kA4Paper);
    QPainter painter(&printer);
    for (std::size_t g = 0; g < grids.size(); ++g) {
        // A new page is started only between grids, so the PDF holds exactly one page per grid.
        if (g > 0)
            printer.newPage();
        draw(printer, painter, g);
    }
}

// On a PDF the printer target lays each text out once for its width and its drawing.
void print_first_pages(const std::vector<ReportGrid>& grids, bool joined,
                       const std::filesystem::path& pdf) {
    print_pages(grids, pdf, [&](QPrinter&, QPainter& painter, std::size_t g) {
        draw_first_page(painter, grids[g], joined);
    });
}

TEST(ReportPrinterTarget, PrintsThePdfPixelsOfThePlainTarget) {
    test_support::ScratchFolder scratch;
    const std::vector<ReportGrid> grids = styled_grids();
    print_first_pages(grids, true, scratch / "joined.pdf");
    print_first_pages(grids, false, scratch / "plain.pdf");
    const std::vector<QImage> joined = pdf_pages(scratch / "joined.pdf", 150);
    const std::vector<QImage> plain = pdf_pages(scratch / "plain.pdf", 150);
    ASSERT_EQ(joined.size(), grids.size());
    ASSERT_EQ(plain.size(), grids.size());
    for (std::size_t g = 0; g < grids.size(); ++g)
        EXPECT_TRUE(joined[g] == plain[g]) << "grid " << g;
}

// Page 1 of each grid through the printer target, with the texts of page 1 of the grid at the
// same place in `ahead_of` laid out ahead on the shaper's thread.
void print_shaped_first_pages(const std::vector<ReportGrid>& grids,
                              const std::vector<ReportGrid>& ahead_of,
                              const std::filesystem::path& pdf) {
    print_pages(grids, pdf, [&](QPrinter& printer, QPainter& painter, std::size_t g) {
        // The shaper lays out ahead_of[g], which may differ from the grid drawn, and only its
        // first page is used.
        const ReportLayout ahead_layout = paginate_report(ahead_of[g], kA4Paper);
        ReportPageShaper shaper(ahead_of[g], ahead_layout, printer.logicalDpiX(),
                                printer.logicalDpiY());
        const ShapedPage shaped = shaper.next_page();
        ReportPrinterTarget target(painter);
        // The shaped page is a local that lives until the page is finished, so the pointer stays
        // valid while drawing.
        target.use_shaped_texts(&shaped);
        draw_report_page(target, grids[g], paginate_report(grids[g], kA4Paper), 0);
        target.finish_page();
    });
}

// Texts laid out ahead are drawn as the painter lays them out; texts laid out for another page
// are noticed and laid out again.
TEST(ReportPrinterTarget, PrintsTextsLaidOutAheadAsThePlainTarget) {
    test_support::ScratchFolder scratch;
    const std::vector<ReportGrid> grids = styled_grids();
    print_first_pages(grids, false, scratch / "plain.pdf");
    const std::vector<QImage> plain = pdf_pages(scratch / "plain.pdf", 150);
    // Rotated by one place, so each grid receives another grid's pre-laid texts.
    std::vector<ReportGrid> others(grids.begin() + 1, grids.end());
    others.push_back(grids.front());
    // "same" checks that pre-laid texts are drawn as laid out. "others" checks that texts laid out
    // for a different page are noticed and laid out again.
    for (const auto& [name, ahead_of] : {std::pair{"same", grids}, std::pair{"others", others}}) {
        print_shaped_first_pages(grids, ahead_of, scratch / "shaped.pdf");
        const std::vector<QImage> shaped = pdf_pages(scratch / "shaped.pdf", 150);
        ASSERT_EQ(shaped.size(), grids.size()) << name;
        for (std::size_t g = 0; g < grids.size(); ++g)
            EXPECT_TRUE(shaped[g] == plain[g]) << name << " grid " << g;
    }
}

TEST(ReportPrinterTarget, MeasuresTextsOnAPdfAsThePlainTarget) {
    test_support::ScratchFolder scratch;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((scratch / "measured.pdf").string()));
    QPainter painter(&printer);
    ReportPrinterTarget joined(painter);
    common::ActivePainterTarget plain(painter);
    // Both targets get the same face and size before any measuring.
    for (common::DrawTarget* target :
         {static_cast<common::DrawTarget*>(&joined), static_cast<common::DrawTarget*>(&plain)}) {
        target->state().font.face = "宋体";
        target->state().font.size = 9;
    }
    // Covers blanks at either end and in the middle, letter pairs that a font may join, and the
    // empty string.
    for (const char* text : {"6901234567892", "￥1,234.50", "Tolvane科技有限公司", "中",
                             "trailing  ", "  leading", "a b", "fi ff", ""}) {
        const common::TextExtent expected = plain.measure_text(text);
        const common::TextExtent measured = joined.measure_text(text);
        EXPECT_EQ(measured.width, expected.width) << text;
        EXPECT_EQ(measured.height, expected.height) << text;
    }
}

TEST(ReportPrinting, PrintsEveryPartOfTheReportToPdf) {
    test_support::ScratchFolder scratch;
    ReportSource source = priced_list();
    // Room for whole codes and prices in any face of "宋体".
    source.columns[0].pixel_width = 120;
    source.columns[2].pixel_width = 80;
    ReportRequest request = all_columns_of(source);
    request.report_title = "库存报表";
    request.header_parts = {"Tolvane", "科技"};
    request.footer_parts = {"2026-12-16"};
    request.totals_mode = TotalsMode::kStatistics;
    request.statistics_columns = {"零售价格"};
    request.serial_column = true;
    request.page_number_position = 6;
    FormulaEvaluator evaluator;
    const ReportBuild build = build_report_table(source, request, evaluator, kA4Paper);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString((scratch / "report.pdf").string()));
    print_report(build.grid, printer);
    const std::string text = pdf_text(scratch / "report.pdf");
    const std::array<const char*, 11> in_order{"库存报表", "Tolvane",  "科技",     "序号",
                                               "条码号码", "产品名称", "零售价格", "6901234567892",
                                               "苹果",     "￥12.50",  "3"};
    // Each search starts where the last piece was found, so the pieces must appear in this order.
    // Starting at found rather than past it lets the next piece begin at the same place.
    std::size_t at = 0;
    for (const char* piece : in_order) {
        const std::size_t found = text.find(piece, at);
        ASSERT_NE(found, std::string::npos) << piece << " in\n" << text;
        at = found;
    }
    // These pieces may appear anywhere in the text.
    for (const char* piece :
         {"6901234567893", "$2.25", "1,234.50", "统计", "1249.25", "2026-12-16"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " in\n" << text;
    std::string packed = text; // the layout drops the blanks between CJK and digits
    std::erase(packed, ' ');
    EXPECT_NE(packed.find("第1页共1页"), std::string::npos) << text;
}

} // namespace
} // namespace printing
