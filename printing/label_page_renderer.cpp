#include "printing/label_page_renderer.h"

#include "symbols/label_symbol_renderer.h"
#include "symbols/symbol_type.h"
#include "symbols/truncated.h"

namespace printing {
namespace {

using symbols::truncated;

constexpr int kCutLineLength = 300;

symbols::BarcodeElementParams params_of(const BarcodeAttributes& b, const std::string& code) {
    return {.type = b.type,
            .code = code,
            .angle = b.angle,
            .colour = b.colour,
            .background = b.background,
            .show_text = b.show_text,
            .font = b.font};
}

} // namespace

LabelPageRenderer::Box LabelPageRenderer::label_box(const LabelSheet& sheet, double x,
                                                    double y) const {
    return {x, y, x + static_cast<double>(sheet.format.width_mm) * 100,
            y + static_cast<double>(sheet.format.height_mm) * 100};
}

// The preview shows a label as its own small picture: nothing drawn for it reaches past the
// label's box, or outside the ellipse or rounded rectangle of those shapes.
void LabelPageRenderer::clip_to_outline(common::DrawTarget& target, const LabelFormat& format,
                                        const Box& box) const {
    const int left = truncated(box.left);
    const int top = truncated(box.top);
    common::Clip clip{.left = left,
                      .top = top,
                      .right = left + truncated(static_cast<double>(format.width_mm) * 100),
                      .bottom = top + truncated(static_cast<double>(format.height_mm) * 100)};
    if (format.shape == kEllipse)
        clip.shape = common::ClipShape::kEllipse;
    if (format.shape == kRoundedRectangle) {
        clip.shape = common::ClipShape::kRoundRect;
        clip.corner_width = clip.corner_height = pixel_.to_hundredths_x(format.corner_radius);
    }
    target.set_clip(clip);
}

void LabelPageRenderer::draw_barcode(common::DrawTarget& target, const ElementBody& body,
                                     const std::string& code, const Box& box) const {
    const BarcodeAttributes& b = body.barcode;
    set_draw_attributes(target, {}, pixel_);
    const symbols::ElementRect rect{box.left + body.points[0].x, box.top + body.points[0].y,
                                    box.left + body.points[1].x, box.top + body.points[1].y};
    if (which_ == PageTarget::kPreview) {
        symbols::set_barcode_element_params_canvas(params_of(b, code),
                                                   truncated(b.options.magnification));
        if (symbols::is_symbol_type(b.type))
            symbols::draw_barcode_element_canvas(target, b.options.quiet_zone_marks, rect);
        return;
    }
    symbols::set_barcode_element_params_printer(params_of(b, code));
    if (symbols::is_symbol_type(b.type))
        symbols::draw_barcode_element_printer(target, b.options.magnification,
                                              b.options.quiet_zone_marks, rect);
}

void LabelPageRenderer::draw_elements(common::DrawTarget& target, const LabelSheet& sheet,
                                      const LabelSlot& slot, const Box& box) const {
    for (const LabelElement& element : sheet.elements) {
        const ElementBody& body = element.body;
        if (body.kind == kTextElement) {
            set_draw_attributes(
                target, {.text_colour = body.text.colour, .text_background = body.text.background},
                pixel_);
            target.state().font = body.text.font;
            // The preview writes at the truncated point of its label picture, the printer at
            // the truncated point on the page.
            const bool preview = which_ == PageTarget::kPreview;
            const int x = preview ? truncated(box.left) + truncated(body.points[0].x)
                                  : truncated(box.left + body.points[0].x);
            const int y = preview ? truncated(box.top) + truncated(body.points[0].y)
                                  : truncated(box.top + body.points[0].y);
            target.write_text(x, y, body.text.content);
        } else if (body.kind == kBarcodeElement) {
            draw_barcode(target, body,
                         code_of_label(slot.label_number, sheet.codes, body.barcode.code), box);
        }
    }
}

void LabelPageRenderer::draw_outline(common::DrawTarget& target, const LabelFormat& format,
                                     const Box& box) const {
    set_draw_attributes(target, {.pen_width_pixels = 1, .brush = common::BrushStyle::kHollow},
                        pixel_);
    const int l = truncated(box.left), t = truncated(box.top);
    const int r = truncated(box.right), b = truncated(box.bottom);
    switch (format.shape) {
    case kRectangle:
        target.rectangle(l, t, r, b);
        break;
    case kEllipse:
        target.ellipse(l, t, r, b);
        break;
    case kRoundedRectangle: {
        const int corner = pixel_.to_hundredths_x(format.corner_radius);
        target.round_rect(l, t, r, b, corner, corner);
        break;
    }
    default:
        break;
    }
}

// Eight strokes, from each corner along both edges into the label; on the preview half a pixel
// up and to the left so they sit on the label's edge pixels.
void LabelPageRenderer::draw_cut_lines(common::DrawTarget& target, const Box& box) const {
    set_draw_attributes(target, {.pen_width_pixels = 1, .brush = common::BrushStyle::kHollow},
                        pixel_);
    const bool preview = which_ == PageTarget::kPreview;
    const double shift_x = preview ? pixel_.to_hundredths_x(1) / 2.0 : 0;
    const double shift_y = preview ? pixel_.to_hundredths_y(1) / 2.0 : 0;
    const double l = box.left - shift_x, t = box.top - shift_y;
    const double r = box.right - shift_x, b = box.bottom - shift_y;
    const auto stroke = [&target](double x1, double y1, double x2, double y2) {
        target.line(truncated(x1), truncated(y1), truncated(x2), truncated(y2));
    };
    const double n = kCutLineLength;
    stroke(l, t, l, t + n);
    stroke(l, t, l + n, t);
    stroke(l, b, l, b - n);
    stroke(l, b, l + n, b);
    stroke(r, t, r, t + n);
    stroke(r, t, r - n, t);
    stroke(r, b, r, b - n);
    stroke(r, b, r - n, b);
}

// Four dots centred on the corners; half a pixel in radius on paper. A dot without a pen fills
// one pixel less than its box, so on the preview its box reaches one pixel further than the
// dot must show: at least two pixels of the preview area across.
void LabelPageRenderer::draw_cut_points(common::DrawTarget& target, const Box& box) const {
    set_draw_attributes(
        target,
        {.pen = common::PenStyle::kNone, .pen_width_pixels = 1, .brush_colour = common::kBlack},
        pixel_);
    const int pixel = pixel_.to_hundredths_x(1);
    const double r =
        which_ == PageTarget::kPreview ? pixel * (shown_pixel_ + 1) : truncated(pixel / 2.0);
    for (const double cx : {box.left, box.right})
        for (const double cy : {box.top, box.bottom})
            target.ellipse(truncated(cx - r), truncated(cy - r), truncated(cx + r),
                           truncated(cy + r));
}

void LabelPageRenderer::draw_label(common::DrawTarget& target, const LabelSheet& sheet,
                                   const LabelSlot& slot) const {
    // The outline and marks sit at the exact origin; the preview puts the elements at the
    // truncated one, where its label picture goes.
    const Box box = label_box(sheet, slot.origin_x, slot.origin_y);
    if (which_ == PageTarget::kPreview) {
        const Box picture = label_box(sheet, truncated(slot.origin_x), truncated(slot.origin_y));
        clip_to_outline(target, sheet.format, picture);
        draw_elements(target, sheet, slot, picture);
        target.clear_clip();
    } else {
        draw_elements(target, sheet, slot, box);
    }
    if (sheet.layout.g_print_border == 1)
        draw_outline(target, sheet.format, box);
    else if (sheet.layout.g_print_cut_lines == 1)
        draw_cut_lines(target, box);
    else if (sheet.layout.g_print_cut_points == 1)
        draw_cut_points(target, box);
}

void LabelPageRenderer::draw_page(common::DrawTarget& target, const LabelSheet& sheet,
                                  int page) const {
    for (const LabelSlot& slot : labels_on_page(sheet.layout, sheet.format, page))
        draw_label(target, sheet, slot);
}

} // namespace printing
