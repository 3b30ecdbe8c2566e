#pragma once

#include "common/draw_target.h"
#include "printing/draw_attributes.h"
#include "printing/label_slots.h"

#include <string>
#include <vector>

// Draws the labels of a sheet on a drawing target: the page preview canvas or the printer. The
// two differ only where told: the preview places each label at its truncated origin and keeps
// it inside the label's outline, shifts the cut lines by half a pixel and draws cut points
// that stay visible at every zoom; the printer adds the exact origin to every point.

namespace printing {

enum class PageTarget { kPreview, kPrinter };

// What the labels of a run are drawn from.
struct LabelSheet {
    const PrintLayout& layout;
    const LabelFormat& format;
    const std::vector<LabelElement>& elements;
    const std::vector<std::string>& codes; // queued codes, label n prints code n
};

class LabelPageRenderer {
public:
    // `shown_pixel`: how many pixels of the page picture one pixel of the preview area shows
    // at most (more than 1 when the picture is shown reduced); the preview's cut points are
    // drawn large enough to stay visible then.
    LabelPageRenderer(PageTarget which, PreviewPixel pixel, int shown_pixel = 1)
        : which_(which), pixel_(pixel), shown_pixel_(shown_pixel) {}

    // One label with its outline or cut marks.
    void draw_label(common::DrawTarget& target, const LabelSheet& sheet,
                    const LabelSlot& slot) const;
    // Every label of page `page` (1-based, as the preview numbers pages).
    void draw_page(common::DrawTarget& target, const LabelSheet& sheet, int page) const;

private:
    struct Box {
        double left, top, right, bottom;
    };
    Box label_box(const LabelSheet& sheet, double x, double y) const;
    void clip_to_outline(common::DrawTarget& target, const LabelFormat& format,
                         const Box& box) const;
    void draw_elements(common::DrawTarget& target, const LabelSheet& sheet, const LabelSlot& slot,
                       const Box& box) const;
    void draw_barcode(common::DrawTarget& target, const ElementBody& body, const std::string& code,
                      const Box& box) const;
    void draw_outline(common::DrawTarget& target, const LabelFormat& format, const Box& box) const;
    void draw_cut_lines(common::DrawTarget& target, const Box& box) const;
    void draw_cut_points(common::DrawTarget& target, const Box& box) const;

    PageTarget which_;
    PreviewPixel pixel_;
    int shown_pixel_;
};

} // namespace printing
