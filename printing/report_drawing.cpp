/*
 * Draws one report page onto a DrawTarget, and measures how wide a list column must be to hold a
 * report text. A PageDrawer is built for each page. Its constructor lists the grid rows to draw
 * (the header rows first, then the page's own rows), their top edges, the column left edges and
 * the merges that touch the page. draw() then paints every cell's background and text, rules the
 * lines over them, and writes the page number last. Merged cells are drawn once, from their first
 * visible row. Texts that overrun a cell are cut to whole characters, or shown as "#" marks when
 * they are numbers.
 */
#include "printing/report_drawing.h"

#include "printing/report_numbers.h"

#include <algorithm>
#include <vector>

namespace printing {
namespace {

constexpr int kCellPadding = 50; // hundredths of a millimetre inside a cell's edges
// Dividing a grid font size by this gives points: size 30 is about 9.09, which use_font truncates
// to 9 at scale 1.
constexpr double kGridUnitsPerPoint = 3.3;
// The page number's size in points; the layout scale does not apply to it.
constexpr int kPageNumberPoints = 9;

// Edges in target units; right and bottom are the far edges, so the width is right - left.
struct Box {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The pieces of a padded text: runs of blanks are gaps half a "中" wide per blank.
struct TextPiece {
    std::string text;
    // Distance from the start of the whole padded text to this piece's left side.
    int offset = 0;
    // Measured width of this piece's text alone.
    int width = 0;
};

// Byte offsets of the characters of a UTF-8 text, and its end.
std::vector<std::size_t> character_starts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    // The closing entry makes starts[n] the byte length of the first n characters, so n characters
    // give n + 1 entries: "a中" gives {0, 1, 4}.
    starts.push_back(text.size());
    return starts;
}

// Holds references to the target, grid and layout, so all three must outlive it; its merge
// pointers point into grid_.merges().
class PageDrawer {
public:
    PageDrawer(common::DrawTarget& target, const ReportGrid& grid, const ReportLayout& layout,
               int page_index)
        : target_(target), grid_(grid), layout_(layout), page_index_(page_index) {
        collect_rows();
        collect_merges();
        place_columns();
    }

    // Every cell is filled and written before any line is ruled, so no background paints over the
    // ruling.
    void draw() {
        for (std::size_t d = 0; d < rows_.size(); ++d)
            for (int c = 1; c <= grid_.column_count(); ++c)
                draw_cell(d, c);
        draw_ruling();
        draw_page_number();
    }

private:
    // Converts grid tenths to target units: times 10 and the layout scale, truncated; 25.5 at
    // scale 0.8 gives 204.
    int scaled(double tenths) const { return static_cast<int>(tenths * 10 * layout_.scale); }

    void collect_rows() {
        // Header rows are drawn again at the top of every page.
        for (int r = 1; r <= grid_.header_rows(); ++r)
            rows_.push_back(r);
        const ReportPage& page = layout_.pages[page_index_];
        for (int r = page.first_row; r <= page.last_row; ++r)
            rows_.push_back(r);
        // Each top is scaled from the running unscaled sum, so truncation is lost once per edge
        // instead of piling up down the page.
        double y = 0;
        row_tops_.push_back(layout_.settings.top * 10);
        for (int r : rows_) {
            y += grid_.row_height(r);
            row_tops_.push_back(layout_.settings.top * 10 + scaled(y));
        }
    }

    // Keeps only merges that begin in the header rows or overlap the page's row range; merge_at
    // searches just these.
    void collect_merges() {
        const ReportPage& page = layout_.pages[page_index_];
        for (const CellRange& m : grid_.merges()) {
            const bool in_headers = m.row <= grid_.header_rows();
            const bool on_page = m.last_row() >= page.first_row && m.row <= page.last_row;
            if (in_headers || on_page)
                merges_.push_back(&m);
        }
    }

    // Column c lies between column_lefts_[c - 1] and column_lefts_[c], each edge scaled from the
    // running unscaled sum.
    void place_columns() {
        double x = 0;
        column_lefts_.push_back(layout_.settings.left * 10);
        for (int c = 1; c <= grid_.column_count(); ++c) {
            x += grid_.column_width(c);
            column_lefts_.push_back(layout_.settings.left * 10 + scaled(x));
        }
    }

    // The first kept merge holding the cell, or null; a linear search.
    const CellRange* merge_at(int row, int column) const {
        for (const CellRange* m : merges_)
            if (m->contains(row, column))
                return m;
        return nullptr;
    }

    // True only when both cells lie in the merge holding the first; a lone cell never counts as
    // merged with its neighbour.
    bool same_merge(int row_a, int column_a, int row_b, int column_b) const {
        const CellRange* m = merge_at(row_a, column_a);
        return m != nullptr && m->contains(row_b, column_b);
    }

    void draw_cell(std::size_t d, int c) {
        const int row = rows_[d];
        Box box{column_lefts_[c - 1], row_tops_[d], column_lefts_[c], row_tops_[d + 1]};
        if (const CellRange* m = merge_at(row, c)) {
            // A merge is drawn once, from its first column and its first row drawn on this page;
            // every other cell of it returns here.
            if (m->column != c || (m->row != row && d > 0 && m->contains(rows_[d - 1], c)))
                return;
            // Indexing column_lefts_ by the last column gives that column's right edge.
            box.right = column_lefts_[m->last_column()];
            std::size_t last = d;
            // The box runs down over the drawn rows that stay in the merge, so a merge cut by the
            // page end stops at the last row shown.
            while (last + 1 < rows_.size() && m->contains(rows_[last + 1], c))
                ++last;
            box.bottom = row_tops_[last + 1];
            // A merge whose first row is on an earlier page gets its first cell's background but
            // no text: with rows 10 to 14 merged and the page starting at row 12, the box covers
            // rows 12 to 14 and only colour is drawn.
            if (m->row != row)
                return fill_background(grid_.cell(m->row, m->column), box);
        }
        const ReportCell& cell = grid_.cell(row, c);
        fill_background(cell, box);
        draw_text(cell, box);
    }

    void fill_background(const ReportCell& cell, const Box& box) {
        if (cell.background == common::kNoColour)
            return;
        target_.state().brush_colour = cell.background;
        target_.state().brush_style = common::BrushStyle::kSolid;
        target_.fill_rect(box.left, box.top, box.right, box.bottom);
    }

    // Sets every text setting of the state, so nothing from a previous cell carries over; the size
    // is truncated to whole points and never drops below 1.
    void use_font(const std::string& face, double points, bool bold, common::Colour colour) {
        common::DrawState& state = target_.state();
        state.font.face = face;
        state.font.size = std::max(1, static_cast<int>(points));
        state.font.bold = bold;
        state.font.escapement = 0;
        state.text_colour = colour;
        state.text_background = common::kNoColour;
    }

    // Returns the pieces, and through `width` the width of the whole text.
    std::vector<TextPiece> pieces_of(const ReportCell& cell, int& width) {
        std::vector<TextPiece> pieces;
        if (!cell.padded) {
            width = target_.measure_text(cell.text).width;
            pieces.push_back({cell.text, 0, width});
            return pieces;
        }
        // In a padded text each blank is half the width of "中", and each word is a piece measured
        // on its own at its running offset: "ab  cd" gives "ab" at 0 and "cd" at the width of "ab"
        // plus two half widths.
        const int half_wide = target_.measure_text("中").width / 2;
        int x = 0;
        for (std::size_t i = 0; i < cell.text.size();) {
            // A blank run ends at the next non-blank, and a word at the next blank; npos means the
            // run goes to the end of the text.
            const std::size_t end =
                cell.text[i] == ' ' ? cell.text.find_first_not_of(' ', i) : cell.text.find(' ', i);
            const std::size_t stop = end == std::string::npos ? cell.text.size() : end;
            if (cell.text[i] == ' ') {
                x += static_cast<int>(stop - i) * half_wide;
            } else {
                pieces.push_back({cell.text.substr(i, stop - i), x});
                pieces.back().width = target_.measure_text(pieces.back().text).width;
                x += pieces.back().width;
            }
            i = stop;
        }
        // Trailing blanks count in the width although they hold no piece.
        width = x;
        return pieces;
    }

    void draw_text(const ReportCell& cell, const Box& box) {
        if (cell.text.empty())
            return;
        // The grid size becomes points, then the layout scale applies: size 30 at scale 0.5 gives
        // about 4.5, set as 4.
        use_font(grid_.face_name(cell), cell.size / kGridUnitsPerPoint * layout_.scale, cell.bold,
                 cell.text_colour);
        // Alignment codes 1 to 9 read row by row: the remainder picks left, centre or right, and
        // the quotient picks top, middle or bottom, so 5 is centred both ways and 9 is right and
        // bottom.
        const int horizontal = (cell.alignment - 1) % 3;
        const int vertical = (cell.alignment - 1) / 3;
        int width = 0;
        const std::vector<TextPiece> pieces = pieces_of(cell, width);
        // A line is as high as its font, whatever the text.
        const int height = target_.measure_text("中").height;
        // Centring uses the box edges, where padding cancels out; left and right alignment keep
        // kCellPadding from the edge.
        const int x = horizontal == 0   ? box.left + kCellPadding
                      : horizontal == 1 ? (box.left + box.right - width) / 2
                                        : box.right - kCellPadding - width;
        const int y = vertical == 0   ? box.top + kCellPadding
                      : vertical == 1 ? (box.top + box.bottom - height) / 2
                                      : box.bottom - kCellPadding - height;
        // The inner box narrows only sideways.
        const Box inner{box.left + kCellPadding, box.top, box.right - kCellPadding, box.bottom};
        // Only an unpadded text that reads as a report number and would pass an inner edge becomes
        // marks; other texts are cut by write_inside.
        const bool as_marks = !cell.padded && is_report_number_text(cell.text) &&
                              (x < inner.left || x + width > inner.right);
        const int marks = as_marks ? marks_within(inner) : 0;
        // A line taller than its row, and a mark wider than its cell, are cut at the cell's
        // edges.
        const bool clipped = height > box.bottom - box.top || (as_marks && marks == 0);
        if (clipped)
            target_.set_clip(
                {.left = box.left, .top = box.top, .right = box.right, .bottom = box.bottom});
        if (as_marks)
            write_marks(marks, y, box, inner);
        else
            for (const TextPiece& piece : pieces)
                write_inside(piece, x + piece.offset, y, inner);
        if (clipped)
            target_.clear_clip();
    }

    // How many "#" fit between a cell's inner edges.
    int marks_within(const Box& inner) {
        // Integer division counts only whole marks: an inner width of 1000 with a "#" 180 wide
        // holds 5.
        const int width = target_.measure_text("#").width;
        return width > 0 ? std::max(0, (inner.right - inner.left) / width) : 0;
    }

    // A number that does not fit its cell: cut, it would read as another number, so the cell
    // shows "#" across instead, as spreadsheets do. A cell too narrow for one shows one cut at
    // its right edge: left empty, it would read as a failed cell.
    void write_marks(int marks, int y, const Box& box, const Box& inner) {
        // With no room between the inner edges, the single mark starts at the cell's own left
        // edge, and the clip set by draw_text cuts it at the right edge.
        const int left = inner.left < inner.right ? inner.left : box.left;
        target_.write_text(left, y, std::string(static_cast<std::size_t>(std::max(marks, 1)), '#'));
    }

    int prefix_width(const std::string& text, const std::vector<std::size_t>& starts,
                     std::size_t characters) {
        // Measuring the empty prefix is skipped: it is 0.
        return characters == 0 ? 0 : target_.measure_text(text.substr(0, starts[characters])).width;
    }

    // The most characters from the start of the text that end by `room`, found from a guess
    // by the average width: a text is measured about twice.
    std::size_t characters_within(const std::string& text, const std::vector<std::size_t>& starts,
                                  int width, int room) {
        const std::size_t count = starts.size() - 1;
        if (room >= width)
            return count;
        if (room <= 0)
            return 0;
        // The guess is proportional to the room, computed in long long so that count * room cannot
        // overflow: 10 characters 1000 wide with room 450 give 4. The loops then step down while
        // the guess is too wide, and up while one more character still fits.
        std::size_t n =
            std::min(count, static_cast<std::size_t>(static_cast<long long>(count) * room / width));
        while (n > 0 && prefix_width(text, starts, n) > room)
            --n;
        while (n < count && prefix_width(text, starts, n + 1) <= room)
            ++n;
        return n;
    }

    // Writes the characters of a piece that lie wholly between the inner edges of its cell,
    // each at its place in the whole piece: the alignment stays, and neither the page nor a
    // PDF's text holds what runs over into the next cell.
    void write_inside(const TextPiece& piece, int x, int y, const Box& inner) {
        // A piece that lies inside the inner edges is written whole, with no measuring.
        if (x >= inner.left && x + piece.width <= inner.right) {
            target_.write_text(x, y, piece.text);
            return;
        }
        if (piece.width <= 0)
            return;
        const std::vector<std::size_t> starts = character_starts(piece.text);
        const std::size_t count = starts.size() - 1;
        // end counts the characters whose right side lies at or before the inner right edge.
        const std::size_t end = characters_within(piece.text, starts, piece.width, inner.right - x);
        std::size_t begin = 0;
        if (x < inner.left) {
            // The characters that start before the left edge.
            begin = characters_within(piece.text, starts, piece.width, inner.left - x);
            // A character that starts strictly before the left edge straddles it and is dropped
            // too; one starting exactly on the edge stays.
            if (begin < count && x + prefix_width(piece.text, starts, begin) < inner.left)
                ++begin;
        }
        // Nothing lies wholly inside, as when one wide character overruns both edges.
        if (begin >= end)
            return;
        // The kept characters go at their place in the whole piece, so aligned text does not shift
        // when it is cut.
        target_.write_text(x + prefix_width(piece.text, starts, begin), y,
                           piece.text.substr(starts[begin], starts[end] - starts[begin]));
    }

    bool edge(int row, int column, int bit) const {
        return (grid_.cell(row, column).edges & bit) != 0;
    }

    void draw_ruling() {
        target_.state().pen_colour = common::kBlack;
        target_.state().pen_style = common::PenStyle::kSolid;
        target_.state().pen_width = 0;
        const int columns = grid_.column_count();
        for (std::size_t d = 0; d < rows_.size(); ++d) {
            const int row = rows_[d];
            for (int c = 1; c <= columns; ++c) {
                // A vertical line between two cells is drawn once, as the right-hand cell's left
                // edge, when either cell asks for it; it is left out when both cells lie in one
                // merge.
                const bool left =
                    edge(row, c, kRuleLeft) || (c > 1 && edge(row, c - 1, kRuleRight));
                if (left && !(c > 1 && same_merge(row, c - 1, row, c)))
                    target_.line(column_lefts_[c - 1], row_tops_[d], column_lefts_[c - 1],
                                 row_tops_[d + 1]);
                // The line above uses the row drawn before, so the first body row under the
                // repeated headers meets the last header row's bottom bit.
                const bool top =
                    edge(row, c, kRuleTop) || (d > 0 && edge(rows_[d - 1], c, kRuleBottom));
                if (top && !(d > 0 && same_merge(rows_[d - 1], c, row, c)))
                    target_.line(column_lefts_[c - 1], row_tops_[d], column_lefts_[c],
                                 row_tops_[d]);
                // Bottom bits are drawn only on the last drawn row, and right bits only on the
                // last column; elsewhere they act as the next cell's top or left.
                if (d + 1 == rows_.size() && edge(row, c, kRuleBottom))
                    target_.line(column_lefts_[c - 1], row_tops_[d + 1], column_lefts_[c],
                                 row_tops_[d + 1]);
            }
            if (edge(row, columns, kRuleRight))
                target_.line(column_lefts_[columns], row_tops_[d], column_lefts_[columns],
                             row_tops_[d + 1]);
        }
    }

    void draw_page_number() {
        const int position = layout_.settings.page_number_position;
        // Positions 1 to 3 lie in the top margin and 4 to 6 in the bottom margin, each left,
        // centre or right; any other value prints no number.
        if (position < 1 || position > 6)
            return;
        const std::string text =
            report_page_number_text(page_index_ + 1, static_cast<int>(layout_.pages.size()));
        use_font("宋体", kPageNumberPoints, false, common::kBlack);
        const common::TextExtent extent = target_.measure_text(text);
        const ReportPrintSettings& s = layout_.settings;
        const int paper_width = layout_.paper.width * 10;
        const int paper_height = layout_.paper.height * 10;
        const int horizontal = (position - 1) % 3;
        // Left and right placement follow the side margins, but centring uses the whole paper
        // width.
        const int x = horizontal == 0   ? s.left * 10
                      : horizontal == 1 ? (paper_width - extent.width) / 2
                                        : paper_width - s.right * 10 - extent.width;
        // The text is centred in the height of its margin: a top edge at 1500 and a text 300 high
        // put it at 600.
        const int y = position <= 3
                          ? (s.top * 10 - extent.height) / 2
                          : paper_height - s.bottom * 10 + (s.bottom * 10 - extent.height) / 2;
        target_.write_text(x, y, text);
    }

    common::DrawTarget& target_;
    const ReportGrid& grid_;
    const ReportLayout& layout_;
    int page_index_;
    std::vector<int> rows_;     // grid rows in drawing order
    std::vector<int> row_tops_; // rows_.size() + 1 edges
    // column_count() + 1 edges.
    std::vector<int> column_lefts_;
    // These point into grid_.merges() and stay valid only while the grid's merges are unchanged.
    std::vector<const CellRange*> merges_;
};

} // namespace

std::string report_page_number_text(int page, int pages) {
    return "第 " + std::to_string(page) + " 页 共 " + std::to_string(pages) + " 页";
}

// page_index counts from 0 into layout.pages; the number printed is one more.
void draw_report_page(common::DrawTarget& target, const ReportGrid& grid,
                      const ReportLayout& layout, int page_index) {
    PageDrawer(target, grid, layout, page_index).draw();
}

// Leaves the target's font reset to its defaults with only the size set; the layout scale plays no
// part here.
int list_width_holding(common::DrawTarget& target, const std::string& text, int font_size) {
    common::Font& font = target.state().font;
    font = common::Font{};
    font.size = std::max(1, static_cast<int>(font_size / kGridUnitsPerPoint));
    // The text width plus padding on both sides: a text 1000 wide makes 1100, and 1100 / 25 + 1
    // gives 45 list pixels.
    const int hundredths = target.measure_text(text).width + 2 * kCellPadding;
    // A list pixel is 2.5 tenths of a millimetre of the report column; one more for rounding.
    return hundredths / 25 + 1;
}

} // namespace printing
