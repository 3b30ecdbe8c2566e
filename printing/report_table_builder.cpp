/*
 * Builds the report grid in one pass over a blank 3 x 2 grid. TableBuilder first fixes every
 * column, then writes the printed list rows from row 4 and evaluates the formula columns. Only
 * then does it add totals, ruling, colours, fonts, page header, print settings, footers, title and
 * remark. Later steps read what earlier ones left in the grid, so the order in build() matters. A
 * stop during the rows or formulas throws the grid away.
 */
#include "printing/report_table_builder.h"

#include "printing/report_footers.h"
#include "printing/report_formulas.h"
#include "printing/report_numbers.h"
#include "printing/report_page_text.h"

#include <algorithm>

namespace printing {
namespace {

// Grid rows and columns count from 1. The blank grid's three rows become title, page header and
// column titles, so printed row i sits on grid row i + 3 (row 1 on row 4).
constexpr int kTitleRow = 1;
constexpr int kPageHeaderRow = 2;
constexpr int kTitlesRow = 3;
constexpr int kFirstDataRow = 4;
constexpr int kSerialColumnWidth = 100;
constexpr int kRemarkLastRowHeight = 150;
constexpr int kPrintedMargin = 180;

// The list rows that print: the checked ones of a list with check boxes, else all.
std::vector<const std::vector<std::string>*> printed_rows(const ReportSource& source) {
    std::vector<const std::vector<std::string>*> rows;
    rows.reserve(source.rows.size());
    // A row with no entry in `checked` is left out, just as an unchecked one is.
    for (std::size_t r = 0; r < source.rows.size(); ++r)
        if (!source.check_boxes || (r < source.checked.size() && source.checked[r]))
            rows.push_back(&source.rows[r]);
    return rows;
}

// The builder holds references to the source, request, evaluator and stop callback, and rows_
// points into source.rows, so all of these must outlive build(). Because build() moves the grid
// out, each builder builds only once.
class TableBuilder {
public:
    TableBuilder(const ReportSource& source, const ReportRequest& request,
                 FormulaEvaluator& evaluator, PaperSize default_paper, const KeepGoing& keep_going)
        : source_(source), request_(request), evaluator_(evaluator), default_paper_(default_paper),
          keep_going_(keep_going), rows_(printed_rows(source)), n_(static_cast<int>(rows_.size())) {
    }

    ReportBuild build() {
        // The evaluator is started only when some formula column exists. A failed start is
        // reported once, as an error, at the end of fill_formula_columns.
        if (!request_.custom_columns.empty())
            evaluator_.start();
        add_columns();
        // A stop returns a fresh build that holds only the blank grid with stopped set, dropping
        // any notices and errors gathered so far.
        if (!write_list_cells() || !fill_formula_columns()) {
            ReportBuild stopped;
            stopped.stopped = true;
            return stopped;
        }
        // Totals come after the formula columns so that statistics can sum formula cells. Ruling
        // runs before the remark rows exist, so those rows stay unruled.
        add_totals_row();
        rule();
        colour();
        set_fonts_and_heights();
        write_page_header();
        // Print settings must precede the footers, because automatic_page_rows reads the chosen
        // paper and too_wide.
        choose_print_settings();
        add_footers();
        // The title row is written after the footers; until then, automatic_page_rows takes its
        // height from the request as 3 × the title size, the same height write_title gives it.
        write_title();
        add_remark();
        return std::move(result_);
    }

private:
    ReportGrid& grid() { return result_.grid; }
    int columns() { return grid().column_count(); }
    // With n_ = 10 printed rows, data sits on rows 4 to 13, and a totals row goes on row 14.
    int last_data_row() const { return n_ + 3; }
    bool has_totals() const { return request_.totals_mode != TotalsMode::kNone; }
    int first_list_column() const { return request_.serial_column ? 2 : 1; }
    // CellRange reads {first row, first column, rows, columns}, so this covers all n_ data rows
    // across `count` columns.
    CellRange data_rows(int column, int count) const { return {kFirstDataRow, column, n_, count}; }

    // The columns are all in place before the rows are added, so no column moves a cell.
    void add_columns() {
        const int printed = static_cast<int>(request_.print_columns.size());
        // The blank grid has 2 columns. With a serial column, 3 print columns and 2 formulas,
        // inserting 3 at column 2 gives 5, adding 2 before the last gives 7, and dropping the last
        // leaves 6. Without the serial column the same choice ends with 5.
        grid().insert_columns(2, request_.serial_column ? printed : printed - 1);
        const int formulas = static_cast<int>(request_.custom_columns.size());
        grid().insert_columns(columns(), formulas);
        grid().delete_columns(columns(), 1);
        grid().append_rows(has_totals() ? n_ + 1 : n_);
        if (request_.serial_column) {
            grid().set_column_width(1, kSerialColumnWidth);
            grid().set_text(kTitlesRow, 1, "序号");
            grid().set_alignment(data_rows(1, 1), kAlignMiddleCentre);
        }
        for (int j = 0; j < printed; ++j) {
            const ReportSourceColumn& column = source_.columns[request_.print_columns[j]];
            const int grid_column = first_list_column() + j;
            // List pixel widths are stretched by 2.5 into grid units, so a 120 pixel column
            // becomes 300.
            grid().set_column_width(grid_column, static_cast<int>(column.pixel_width * 2.5));
            // The list's alignment 0, 1 or 2 is added to 4, so data cells get grid alignment 4, 5
            // or 6 in the same order.
            grid().set_alignment(data_rows(grid_column, 1), 4 + column.alignment);
            grid().set_text(kTitlesRow, grid_column, column.title);
        }
    }

    // With no callback, the build never stops.
    bool going_on() const { return !keep_going_ || keep_going_(); }

    bool write_list_cells() {
        for (int i = 1; i <= n_; ++i) {
            // The callback is asked before each row, so a stop lands between rows.
            if (!going_on())
                return false;
            const std::vector<std::string>& row = *rows_[i - 1];
            if (request_.serial_column)
                grid().set_text(i + 3, 1, std::to_string(i));
            for (std::size_t j = 0; j < request_.print_columns.size(); ++j) {
                // print_columns holds list column indices; a row shorter than one of them leaves
                // that cell empty.
                const auto column = static_cast<std::size_t>(request_.print_columns[j]);
                if (column < row.size())
                    grid().set_text(i + 3, first_list_column() + static_cast<int>(j), row[column]);
            }
        }
        return true;
    }

    bool fill_formula_columns() {
        const int k = static_cast<int>(request_.custom_columns.size());
        // Formula columns take the last k places, so `listed` counts the serial and list columns,
        // and formula j lands on listed + j.
        const int listed = columns() - k;
        for (int j = 1; j <= k; ++j) {
            const FormulaColumn& column = request_.custom_columns[j - 1];
            grid().set_text(kTitlesRow, listed + j, column.name);
            const bool whole = fill_formula_column(column.formula, listed, listed + j);
            // Stops are checked after each column. A column cut short by a stop is left
            // part-filled, but build() then discards the grid.
            if (!going_on())
                return false;
            // When the evaluator failed to start, no given-up notice is added; the single start
            // error below stands for every column.
            if (!whole && evaluator_.start_failure().empty())
                result_.notices.push_back(formula_given_up_notice(column));
            grid().set_alignment(data_rows(listed + j, 1), kAlignMiddleCentre);
        }
        if (!evaluator_.start_failure().empty())
            result_.errors.push_back(evaluator_.start_failure());
        return true;
    }

    // A cell whose formula fails, or whose result does not start with a number, stays empty.
    // Each cell stands alone, but the evaluations that are cut off in one column are few: after
    // the last one the rest of that column stays empty and false is returned. Other columns
    // have cut-offs of their own.
    bool fill_formula_column(const std::string& formula, int listed, int column) {
        CompiledFormula compiled(formula, grid(), listed, evaluator_, keep_going_);
        // Each column gets its own budget of 5 cut-offs, shared by all its rows.
        int cut_offs_left = kMostCutOffEvaluations;
        return compiled.evaluate_rows(
            grid(), kFirstDataRow, last_data_row(), cut_offs_left,
            [&](int row, const std::optional<FormulaResult>& result) {
                // A result counts only if its text begins with a number, which is then rewritten
                // with formula_decimals and formula_thousands. A failed or non-numeric cell is
                // simply not written.
                const std::optional<double> number =
                    result ? leading_report_number(result->text) : std::nullopt;
                if (number)
                    grid().set_text(row, column,
                                    format_report_number(*number, request_.formula_decimals,
                                                         request_.formula_thousands));
            });
    }

    void add_totals_row() {
        const int row = last_data_row() + 1;
        if (request_.totals_mode == TotalsMode::kRecordCount) {
            // The count is n_, the printed rows, not the list's full size, and the cell is merged
            // across the whole row.
            grid().set_text(row, 1, " 合计共 " + std::to_string(n_) + " 条记录");
            grid().merge({row, 1, 1, columns()});
        } else if (request_.totals_mode == TotalsMode::kStatistics) {
            grid().set_text(row, 1, "统计");
            // Every column but the first shows dashes unless a statistics title below replaces
            // them.
            for (int c = 2; c <= columns(); ++c)
                grid().set_text(row, c, "-----");
            // Columns are matched by their title text in row 3, so every column carrying a chosen
            // title is summed, formula columns included. A title that matches no column adds
            // nothing.
            for (const std::string& title : request_.statistics_columns)
                for (int c = 1; c <= columns(); ++c)
                    if (grid().text(kTitlesRow, c) == title)
                        grid().set_text(row, c,
                                        format_report_number(column_sum(c),
                                                             request_.statistics_decimals,
                                                             request_.statistics_thousands));
        }
    }

    double column_sum(int column) {
        double sum = 0;
        // Each data cell is read through read_report_number, including formula cells left empty.
        // The loop stops at last_data_row, so the totals row is never summed.
        for (int row = kFirstDataRow; row <= last_data_row(); ++row)
            sum += read_report_number(grid().text(row, column));
        return sum;
    }

    // This rules from the titles row down to the current last row, totals included; remark rows
    // appended later get no ruling.
    void rule() { apply_line_style(grid(), kTitlesRow, request_.line_style); }

    void colour() {
        const ColourChoice& c = request_.colours;
        // Scheme 0 leaves every background untouched, including the totals row's.
        if (c.scheme == 0)
            return;
        grid().set_background({kTitlesRow, 1, 1, columns()}, c.title);
        if (c.scheme == 1 || c.scheme == 2)
            grid().set_background(data_rows(1, columns()), c.odd);
        // Scheme 2 first paints every data row odd, then every second printed row even. With n_ =
        // 5, grid rows 5 and 7 turn even, while 4, 6 and 8 stay odd.
        if (c.scheme == 2)
            for (int i = 2; i <= n_; i += 2)
                grid().set_background({i + 3, 1, 1, columns()}, c.even);
        if (c.scheme == 3)
            for (int j = 1; j <= columns(); ++j)
                grid().set_background(data_rows(j, 1), j % 2 == 1 ? c.odd : c.even);
        // Whatever the scheme, the totals row takes the title colour.
        if (has_totals())
            grid().set_background({last_data_row() + 1, 1, 1, columns()}, c.title);
    }

    void set_fonts_and_heights() {
        const int size = request_.font_size;
        const int last_row = grid().row_count();
        // Font size covers row 3 to the last row, last_row - 2 rows with data and totals included;
        // the title and page header rows get their own sizes later.
        grid().set_font_size({kTitlesRow, 1, last_row - 2, columns()}, size);
        grid().set_alignment({kTitlesRow, 1, 1, columns()}, kAlignMiddleCentre);
        grid().set_bold({kTitlesRow, 1, 1, columns()}, true);
        // Heights are truncated multiples of the font size: size 10 gives a titles row of 17 and
        // data rows of 15.
        const int titles_height = static_cast<int>(size * 1.7);
        grid().set_row_heights(kTitlesRow, 1, titles_height);
        grid().set_row_heights(kFirstDataRow, n_, static_cast<int>(size * 1.5));
        grid().set_header_rows(3);
        grid().set_row_kinds(kTitleRow, 3, RowKind::kHeader);
        // Every row after the headers is marked data here, totals included; remark rows are marked
        // when they are appended.
        grid().set_row_kinds(kFirstDataRow, last_row - 3, RowKind::kData);
        if (has_totals()) {
            // The last row here is the totals row, since no footer or remark rows exist yet.
            const CellRange totals{last_row, 1, 1, columns()};
            grid().set_bold(totals, false);
            grid().set_row_heights(last_row, 1, titles_height);
            grid().set_alignment(totals, kAlignMiddleCentre);
        }
    }

    void write_page_header() {
        // The header is merged across the full width; width() is final here because add_columns
        // set every column.
        const CellRange row{kPageHeaderRow, 1, 1, columns()};
        grid().merge(row);
        if (!request_.header_parts.empty()) {
            const PageText header = lay_out_page_text(request_.header_parts, width());
            // When the parts had to be cut to the table width, a notice tells the user.
            if (header.cut)
                result_.notices.push_back(kHeaderTooLongNotice);
            grid().set_text(kPageHeaderRow, 1, header.text);
        }
        grid().set_alignment(row, kAlignBottomLeft);
        grid().set_bold(row, false);
        grid().set_font_size(row, kDefaultFontSize);
        grid().set_padded(row, true);
    }

    int width() { return grid().table_width(); }

    // The template's settings on the chosen paper; a table that fits gets the report's margins
    // and page options, one that does not keeps the template's until the user decides.
    void choose_print_settings() {
        // This starts from the grid's template settings. Paper, orientation and a scale of 100 are
        // set even when the table turns out too wide.
        ReportPrintSettings settings = grid().print_settings();
        settings.paper = request_.paper;
        settings.landscape = request_.landscape;
        settings.scale = 100;
        const int printable_width = printable_page_size(settings, default_paper_).width;
        // For example, a 2400 wide table on a 2000 printable width is too wide.
        result_.too_wide = printable_width < width();
        // Centred, a printable width of 2000 and a table of 1600 give a left margin of (2000 + 200
        // - 1600) / 2 = 300. Uncentred with right 100, a 1950 table gives 150, a 1500 table gives
        // 600 held to 180, and a 2040 table gives 60 raised to 100.
        if (!result_.too_wide) {
            // Uncentred, the left margin gives way so that the right edge stays printable.
            settings.left =
                request_.centred
                    ? (printable_width + 200 - width()) / 2
                    : std::clamp(printable_width + settings.right - width(), 100, kPrintedMargin);
            // A fitting table gets fixed top and bottom margins of 180.
            settings.top = kPrintedMargin;
            settings.bottom = kPrintedMargin;
            settings.rows_per_page = request_.rows_per_page;
            settings.page_number_position = request_.page_number_position;
        }
        grid().set_print_settings(settings);
    }

    void add_footers() {
        // With no footer parts, no rows are inserted and automatic_page_rows is never computed.
        if (request_.footer_parts.empty())
            return;
        const PageText footer = lay_out_page_text(request_.footer_parts, width());
        if (footer.cut)
            result_.notices.push_back(kFooterTooLongNotice);
        // The automatic count is computed and passed along whatever rows_per_page holds.
        insert_footer_rows(grid(), footer.text, request_.rows_per_page, automatic_page_rows());
    }

    // Rows of a page with automatic footers, the footer included: the template's count, kept
    // between 2 and what fits the printed page.
    int automatic_page_rows() {
        // This is the data row height; with no printed rows or a zero height, the page falls back
        // to 2 rows.
        const int h = n_ > 0 ? grid().row_height(kFirstDataRow) : 0;
        if (h <= 0)
            return 2;
        // Template margins come from a fresh blank grid, not from settings this build has already
        // changed.
        const ReportPrintSettings template_settings = blank_report_grid().print_settings();
        const int page_height = printable_page_size(template_settings, default_paper_).height;
        const int u = static_cast<int>(
            page_height - template_settings.top - template_settings.bottom - 3 * kDefaultFontSize -
            grid().row_height(kPageHeaderRow) - 1.7 * request_.font_size);
        // The template count is in data rows, less 4: if u is 2600 and h is 15, it is 173 - 4 =
        // 169.
        const int from_template = u / h - 4;
        const ReportPrintSettings& settings = grid().print_settings();
        double available = printable_page_size(settings, default_paper_).height;
        // Scaling a too wide table to the paper shrinks it by printable width / table width,
        // leaving more height: a 2800 high page, 2000 wide, holding a 2500 wide table gives 2800 /
        // 0.8 = 3500.
        if (result_.too_wide)
            available /=
                static_cast<double>(printable_page_size(settings, default_paper_).width) / width();
        const int headers = 3 * request_.title_font.size + grid().row_height(kPageHeaderRow) +
                            grid().row_height(kTitlesRow);
        // If headers plus kDefaultRowHeight come to 240 and h is 15, then (3500 - 240) / 15 =
        // 217.3, truncated to 217, plus 1 gives 218.
        const int fitting = static_cast<int>((available - headers - kDefaultRowHeight) / h) + 1;
        // The smaller count wins, never below 2: a template count of 169 against a fitting count
        // of 218 gives 169.
        return std::max(2, std::min(from_template, fitting));
    }

    void write_title() {
        const CellRange row{kTitleRow, 1, 1, columns()};
        grid().merge(row);
        grid().set_text(kTitleRow, 1, request_.report_title);
        grid().set_face(row, request_.title_font.face);
        grid().set_text_colour(row, request_.title_font.colour);
        grid().set_font_size(row, request_.title_font.size);
        grid().set_alignment(row, kAlignMiddleCentre);
        grid().set_bold(row, request_.title_font.bold);
        // The row is three times the size the cell now holds: size 16 gives 48.
        grid().set_row_heights(kTitleRow, 1, 3 * grid().font_size(kTitleRow, 1));
    }

    void add_remark() {
        if (request_.remark.empty())
            return;
        // Three rows go after everything else, footers included. The first stays empty, and the
        // remark spans the other two.
        grid().append_rows(3);
        const int last = grid().row_count();
        grid().set_row_kinds(last - 2, 3, RowKind::kRemark);
        grid().set_text(last - 1, 1, request_.remark);
        grid().set_font_size({last - 1, 1, 1, 1}, kDefaultFontSize);
        grid().set_alignment({last - 1, 1, 1, 1}, kAlignTopLeft);
        // The remark is merged across all columns but the last, but never fewer than one: 6
        // columns give 5, and 1 column gives 1.
        grid().merge({last - 1, 1, 2, std::max(columns() - 1, 1)});
        // Only the last remark row is raised to 150; the middle row keeps the height it was
        // appended with.
        grid().set_row_heights(last, 1, kRemarkLastRowHeight);
    }

    const ReportSource& source_;
    const ReportRequest& request_;
    FormulaEvaluator& evaluator_;
    PaperSize default_paper_;
    const KeepGoing& keep_going_;
    // These are pointers into source_.rows, in list order, for the printed rows only.
    std::vector<const std::vector<std::string>*> rows_;
    int n_;
    ReportBuild result_;
};

} // namespace

// The notice quotes both the column's name and its formula text.
std::string formula_given_up_notice(const FormulaColumn& column) {
    return "公式列“" + column.name + "”的公式“" + column.formula +
           "”计算超时或出错的次数太多，该列其余的行没有计算！";
}

ReportGrid blank_report_grid() {
    return ReportGrid(3, 2);
}

// A fresh builder is made for each call and lives only for this one build.
ReportBuild build_report_table(const ReportSource& source, const ReportRequest& request,
                               FormulaEvaluator& evaluator, PaperSize default_paper,
                               const KeepGoing& keep_going) {
    return TableBuilder(source, request, evaluator, default_paper, keep_going).build();
}

void apply_line_style(ReportGrid& grid, int first_row, int style) {
    // Any style outside 1 to 4 leaves the grid untouched.
    if (style < 1 || style > 4)
        return;
    const int columns = grid.column_count();
    // The body runs from first_row to the grid's current last row. below_first is the same range
    // less its first row, and it is empty when first_row is the last row.
    const CellRange body{first_row, 1, grid.row_count() - first_row + 1, columns};
    grid.add_ruling(body, kRuleAll);
    const CellRange below_first{first_row + 1, 1, grid.row_count() - first_row, columns};
    switch (style) {
    case 2:
        // Style 2 keeps the full frame of the first row and of the rows below it, so the rule
        // between them remains.
        grid.remove_ruling({first_row, 1, 1, columns}, kRuleInnerVertical);
        grid.remove_ruling(below_first, kRuleInnerHorizontal | kRuleInnerVertical);
        break;
    case 3:
        grid.remove_ruling(body, kRuleInnerVertical);
        break;
    case 4:
        grid.remove_ruling(body, kRuleInnerHorizontal);
        break;
    default:
        break;
    }
}

void fit_report_to_paper_width(ReportGrid& grid) {
    ReportPrintSettings settings = grid.print_settings();
    // Only the fit_to_width flag changes; every other print setting, margins included, stays as it
    // was.
    settings.fit_to_width = true;
    grid.set_print_settings(settings);
}

} // namespace printing
