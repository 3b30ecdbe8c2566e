/*
 * Carries out DrawTarget commands, given in hundredths of a millimetre, on a QPainter.
 * PainterTarget converts coordinates with the logical DPI of the device it paints on, and keeps
 * prepared fonts together with their metrics, text layouts and measured extents. ImageTarget
 * paints on a QImage, opens its painter on first use and closes it in end, after which the DPI is
 * read again. On RGB32 images without a clip it writes solid fills straight into the pixels and
 * sends shapes and text through a DrawingMemo, which copies remembered sprites instead of
 * painting. It also records which pixel rectangles it changed, or that they are no longer known.
 */
#include "common/painter_target.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace common {
namespace {

// kSolid and any other value fall to the default, a solid line.
Qt::PenStyle to_qt(PenStyle style) {
    switch (style) {
    case PenStyle::kDash:
        return Qt::DashLine;
    case PenStyle::kDot:
        return Qt::DotLine;
    case PenStyle::kDashDot:
        return Qt::DashDotLine;
    case PenStyle::kDashDotDot:
        return Qt::DashDotDotLine;
    case PenStyle::kNone:
        return Qt::NoPen;
    default:
        return Qt::SolidLine;
    }
}

// std::lround without the library call: the fraction below the integer part is exact, so
// halves round away from zero as there.
int rounded(double value) {
    // The cast truncates towards zero, so the fraction keeps the sign of the value: 2.5 gives 2
    // and 0.5, which rounds to 3; -2.5 gives -2 and -0.5, which rounds to -3; 2.4 stays 2.
    const auto whole = static_cast<long long>(value);
    const double fraction = value - static_cast<double>(whole);
    return static_cast<int>(whole + (fraction >= 0.5) - (fraction <= -0.5));
}

} // namespace

QColor to_qcolor(Colour colour) {
    return QColor(red_of(colour), green_of(colour), blue_of(colour));
}

QFont to_qfont(const Font& spec) {
    QFont font(QString::fromStdString(spec.face));
    // QFont does not take a point size of zero or below, so such sizes become 1.
    font.setPointSizeF(spec.size > 0 ? spec.size : 1);
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikeout);
    return font;
}

const PainterTarget::Dpi& PainterTarget::dpi() {
    // Read once from the device and kept until dropped; ImageTarget calls forget_device whenever
    // its painter starts or ends, because the image may change in between.
    if (!dpi_) {
        const QPaintDevice& drawn_on = device();
        dpi_ = Dpi{drawn_on.logicalDpiX(), drawn_on.logicalDpiY()};
    }
    return *dpi_;
}

double PainterTarget::to_pixels_x(double hundredths) {
    return hundredths_to_pixels(hundredths, dpi().x);
}

double PainterTarget::to_pixels_y(double hundredths) {
    return hundredths_to_pixels(hundredths, dpi().y);
}

int PainterTarget::to_hundredths_x(double pixels) {
    return static_cast<int>(std::lround(pixels_to_hundredths(pixels, dpi().x)));
}

int PainterTarget::to_hundredths_y(double pixels) {
    return static_cast<int>(std::lround(pixels_to_hundredths(pixels, dpi().y)));
}

QRect PainterTarget::device_rect(int left, int top, int right, int bottom) {
    // Edges are rounded separately so neighbouring rectangles meet without gap or overlap.
    const int l = rounded(to_pixels_x(left));
    const int t = rounded(to_pixels_y(top));
    const int r = rounded(to_pixels_x(right));
    const int b = rounded(to_pixels_y(bottom));
    // Reversed edges are swapped, so a rectangle given right to left covers the same pixels.
    // Example: l = 21 and r = 10 give left 10 and width 11.
    return QRect(QPoint(std::min(l, r), std::min(t, b)), QSize(std::abs(r - l), std::abs(b - t)));
}

PainterTarget::PreparedFont& PainterTarget::current_font() {
    constexpr std::size_t kMostFonts = 16;
    const Font& f = state().font;
    const int dpi_x = dpi().x;
    const int dpi_y = dpi().y;
    // Fonts are matched on their whole spec and on the DPI, because their metrics are taken
    // against the device.
    for (PreparedFont& prepared : fonts_)
        if (prepared.spec == f && prepared.dpi_x == dpi_x && prepared.dpi_y == dpi_y)
            return prepared;
    // At sixteen fonts the cache starts again, so a PreparedFont reference is used only within the
    // call that obtained it.
    if (fonts_.size() == kMostFonts)
        fonts_.clear();
    const QFont font = to_qfont(f);
    // Metrics built on the device follow its resolution, not the screen's.
    fonts_.push_back({f, dpi_x, dpi_y, font, QFontMetricsF(font, &device()), {}, {}});
    return fonts_.back();
}

const QStaticText& PainterTarget::laid_out(PreparedFont& font, const std::string& text) {
    constexpr std::size_t kMostTexts = 256;
    if (const auto found = font.texts.find(text); found != font.texts.end())
        return found->second;
    // At 256 layouts in one font the whole table is cleared rather than evicting a single entry.
    if (font.texts.size() == kMostTexts)
        font.texts.clear();
    QStaticText laid_out(QString::fromStdString(text));
    // Plain text format, so characters that look like markup in a label are drawn exactly as
    // typed.
    laid_out.setTextFormat(Qt::PlainText);
    return font.texts.emplace(text, std::move(laid_out)).first->second;
}

void PainterTarget::apply_pen_and_brush(QPainter& p) {
    const DrawState& s = state();
    // A pen width of 0 gives QPen width 0, Qt's one-pixel cosmetic line; other widths are
    // converted along x.
    const double width = s.pen_width > 0 ? to_pixels_x(s.pen_width) : 0.0;
    p.setPen(QPen(to_qcolor(s.pen_colour), width, to_qt(s.pen_style)));
    if (s.brush_style == BrushStyle::kHollow)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(to_qcolor(s.brush_colour));
}

void PainterTarget::fill_rect(int left, int top, int right, int bottom) {
    // An empty rectangle draws nothing, even though a thin non-empty one is widened below.
    if (left == right || top == bottom)
        return;
    // A rectangle thinner than one device pixel still fills one, so thin bars never vanish.
    QRect r = device_rect(left, top, right, bottom);
    // Example: a bar whose two edges both round to pixel 40 would be 0 wide; it becomes 1 pixel
    // wide at 40.
    r.setWidth(std::max(r.width(), 1));
    r.setHeight(std::max(r.height(), 1));
    fill_pixels(r, state().brush_colour);
}

void PainterTarget::fill_pixels(const QRect& pixels, Colour colour) {
    painter().fillRect(pixels, to_qcolor(colour));
}

void PainterTarget::rectangle(int left, int top, int right, int bottom) {
    QPainter& p = painter();
    apply_pen_and_brush(p);
    // QPainter draws a QRect outline one pixel past its right and bottom edges, so the rectangle
    // is shrunk by one to keep a one-pixel outline inside [left, right) x [top, bottom).
    p.drawRect(device_rect(left, top, right, bottom).adjusted(0, 0, -1, -1));
}

void PainterTarget::ellipse(int left, int top, int right, int bottom) {
    QPainter& p = painter();
    apply_pen_and_brush(p);
    p.drawEllipse(device_rect(left, top, right, bottom).adjusted(0, 0, -1, -1));
}

void PainterTarget::round_rect(int left, int top, int right, int bottom, int corner_width,
                               int corner_height) {
    QPainter& p = painter();
    apply_pen_and_brush(p);
    // Qt takes corner radii, so the corner width and height, which span a whole corner ellipse,
    // are halved.
    p.drawRoundedRect(device_rect(left, top, right, bottom).adjusted(0, 0, -1, -1),
                      to_pixels_x(corner_width) / 2, to_pixels_y(corner_height) / 2);
}

void PainterTarget::line(int x1, int y1, int x2, int y2) {
    QPainter& p = painter();
    apply_pen_and_brush(p);
    // Like the canvases the programs were written for, a line stops one pixel short of its end
    // point, so lines drawn towards a corner leave the corner itself alone.
    const QPointF from(std::lround(to_pixels_x(x1)), std::lround(to_pixels_y(y1)));
    const QPointF to(std::lround(to_pixels_x(x2)), std::lround(to_pixels_y(y2)));
    const QPointF delta = to - from;
    // The end is pulled back one pixel along the longer axis. Example: from (0, 0) to (10, 4)
    // gives steps 10 and an end at (9, 3.6). A line shorter than one pixel draws nothing.
    const double steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
    if (steps >= 1.0)
        p.drawLine(from, to - delta / steps);
}

// Only the transform and the pen change for a text, so only they are put back afterwards.
void PainterTarget::write_text(int x, int y, const std::string& text) {
    QPainter& p = painter();
    PreparedFont& font = current_font();
    // The font is set only when it differs, so the painter is not given its font again for every
    // text.
    if (p.font() != font.font)
        p.setFont(font.font);
    const QTransform transform = p.transform();
    const QPen pen = p.pen();
    p.translate(to_pixels_x(x), to_pixels_y(y));
    // Escapement counts counter-clockwise, and Qt rotates clockwise on its downward y axis, so the
    // angle is negated: 900 turns the text up by 90 degrees.
    if (state().font.escapement != 0)
        p.rotate(-state().font.escapement / 10.0);
    // The box is filled after the turn, so it turns with the text; its size is the font's advance
    // for the text and its line height.
    if (state().text_background != kNoColour)
        p.fillRect(QRectF(0, 0, font.metrics.horizontalAdvance(QString::fromStdString(text)),
                          font.metrics.height()),
                   to_qcolor(state().text_background));
    // drawStaticText takes the glyph colour from the pen; the previous pen is put back right
    // after.
    p.setPen(to_qcolor(state().text_colour));
    p.drawStaticText(QPointF(0, 0), laid_out(font, text));
    p.setPen(pen);
    p.setTransform(transform);
}

// The same few texts are measured again and again in one font.
TextExtent PainterTarget::measure_text(const std::string& text) {
    constexpr std::size_t kMostTexts = 256;
    PreparedFont& font = current_font();
    // Extents live in the prepared font, so they go when the font cache is cleared; at 256 entries
    // they are cleared all together.
    if (const auto found = font.extents.find(text); found != font.extents.end())
        return found->second;
    if (font.extents.size() == kMostTexts)
        font.extents.clear();
    const QString qtext = QString::fromStdString(text);
    // Measured in device pixels and rounded back to hundredths, so a measure depends on the
    // target's resolution.
    const TextExtent extent{to_hundredths_x(font.metrics.horizontalAdvance(qtext)),
                            to_hundredths_y(font.metrics.height())};
    return font.extents.emplace(text, extent).first->second;
}

void PainterTarget::set_clip(const Clip& clip) {
    // The clip goes through device_rect, so it rounds to the same pixel edges as the shapes it
    // bounds.
    const QRectF area = device_rect(clip.left, clip.top, clip.right, clip.bottom);
    QPainterPath path;
    switch (clip.shape) {
    case ClipShape::kEllipse:
        path.addEllipse(area);
        break;
    case ClipShape::kRoundRect:
        // Halved as in round_rect, so a clip and a round rectangle given the same numbers share
        // their corners.
        path.addRoundedRect(area, to_pixels_x(clip.corner_width) / 2,
                            to_pixels_y(clip.corner_height) / 2);
        break;
    default:
        path.addRect(area);
    }
    painter().setClipPath(path);
}

void PainterTarget::clear_clip() {
    painter().setClipping(false);
}

void ImageTarget::end() {
    // Destroying the painter ends painting on the image; the next command opens a new painter with
    // no clip, so clipped_ is reset as well.
    painter_.reset();
    clipped_ = false;
    forget_device(); // the image may be replaced before the next command
}

QPainter& ImageTarget::painter() {
    // While draw_remembered captures a sprite, every base-class drawing call lands on the scratch
    // painter instead of the image.
    if (capturing_)
        return *capturing_;
    if (!painter_) {
        // The DPI is forgotten before the painter opens, so it is read from the image as it is
        // now.
        forget_device();
        painter_.emplace(&image_);
    }
    return *painter_;
}

bool ImageTarget::draws_pixels_itself() const {
    // Direct pixel writes and sprite copies bypass the painter's clip and assume 32-bit pixels, so
    // both need an RGB32 image with no clip set.
    return image_.format() == QImage::Format_RGB32 && !clipped_;
}

void ImageTarget::note_drawn(const QRect& pixels) {
    constexpr std::size_t kMostRectangles = 1024;
    // Once the drawn area is unknown it stays so until forget_drawn_area; empty rectangles change
    // nothing.
    if (drawn_unknown_ || pixels.isEmpty())
        return;
    // Past 1024 rectangles the list is dropped and the area counts as unknown.
    if (drawn_.size() == kMostRectangles) {
        drawn_unknown_ = true;
        drawn_.clear();
        return;
    }
    drawn_.push_back(pixels);
}

const std::vector<QRect>* ImageTarget::drawn_area() const {
    // Null when some drawing since forget_drawn_area left its pixels unrecorded.
    return drawn_unknown_ ? nullptr : &drawn_;
}

void ImageTarget::forget_drawn_area() {
    drawn_.clear();
    drawn_unknown_ = false;
}

void ImageTarget::fill_pixels(const QRect& pixels, Colour colour) {
    // The note uses only the part inside the image; the painter path below is given the whole
    // rectangle and clips it itself.
    const QRect r = pixels.intersected(image_.rect());
    note_drawn(r);
    if (!draws_pixels_itself()) {
        PainterTarget::fill_pixels(pixels, colour);
        return;
    }
    // Bars are most of what the symbol pictures hold: an opaque fill goes straight into the
    // pixels the painter draws on, without the painter's per-call work.
    if (r.isEmpty())
        return;
    const QRgb rgb = qRgb(red_of(colour), green_of(colour), blue_of(colour));
    const qsizetype row_bytes = image_.bytesPerLine();
    const int left = r.left(), width = r.width(), rows = r.height();
    uchar* const first_row = image_.bits() + r.top() * row_bytes;
    constexpr int kNarrow = 8;
    // Rows wider than eight pixels are filled with one fill_n per row.
    if (width > kNarrow) {
        uchar* row = first_row;
        for (int y = 0; y < rows; ++y, row += row_bytes)
            std::fill_n(reinterpret_cast<QRgb*>(row) + left, width, rgb);
        return;
    }
    // A bar a few pixels wide is filled column by column, without a fill call per row.
    for (int x = left; x < left + width; ++x) {
        uchar* pixel = first_row + x * sizeof(QRgb);
        for (int y = 0; y < rows; ++y, pixel += row_bytes)
            *reinterpret_cast<QRgb*>(pixel) = rgb;
    }
}

template <typename Area, typename Draw>
void ImageTarget::draw_remembered(DrawingKey key, const Area& area, PixelSprite::Drawing drawing,
                                  const Draw& draw) {
    // Without direct pixel access the command is simply painted, and its area is marked unknown
    // because no sprite tells what it touched.
    if (!draws_pixels_itself()) {
        draw();
        drawn_unknown_ = true;
        return;
    }
    // The key gains the pen, brush, font and image properties, so a sprite is reused only where
    // the same command would give the same pixels.
    key.state = state();
    key.image_size = image_.size();
    key.dots_per_metre_x = image_.dotsPerMeterX();
    key.dots_per_metre_y = image_.dotsPerMeterY();
    DrawingMemo::Recalled recalled = memo_.recall(key, image_);
    if (recalled.capture)
        recalled.sprite = memo_.capture(key, image_, area(), drawing, [&](QImage& scratch) {
            QPainter on_scratch(&scratch);
            capturing_ = &on_scratch;
            draw();
            capturing_ = nullptr;
        });
    if (recalled.sprite) {
        // The sprite copies its pixels without the painter, and its touched rectangle keeps the
        // drawn area known.
        recalled.sprite->put_on(image_);
        note_drawn(recalled.sprite->touched());
        return;
    }
    // With no sprite, because the command is new or none could be kept, it is painted normally.
    draw();
    drawn_unknown_ = true;
}

// The device pixels of the shape's rectangle with room for the widest pen around them.
QRect ImageTarget::shape_area(int left, int top, int right, int bottom) {
    // Example: a pen of width 0 gives a margin of 3 pixels; edges are floored and ceiled outwards
    // so the whole stroke fits.
    const int margin = static_cast<int>(std::ceil(to_pixels_x(state().pen_width))) + 3;
    const double x1 = to_pixels_x(left), x2 = to_pixels_x(right);
    const double y1 = to_pixels_y(top), y2 = to_pixels_y(bottom);
    return QRect(QPoint(static_cast<int>(std::floor(std::min(x1, x2))) - margin,
                        static_cast<int>(std::floor(std::min(y1, y2))) - margin),
                 QPoint(static_cast<int>(std::ceil(std::max(x1, x2))) + margin,
                        static_cast<int>(std::ceil(std::max(y1, y2))) + margin));
}

void ImageTarget::rectangle(int left, int top, int right, int bottom) {
    // The area lambda is handed on uncalled, so shape_area runs only when a sprite is captured.
    draw_remembered(
        {.command = DrawingKey::Command::kRectangle, .numbers = {left, top, right, bottom}},
        [&] { return shape_area(left, top, right, bottom); }, PixelSprite::Drawing::kOpaque,
        [&] { PainterTarget::rectangle(left, top, right, bottom); });
}

void ImageTarget::ellipse(int left, int top, int right, int bottom) {
    draw_remembered(
        {.command = DrawingKey::Command::kEllipse, .numbers = {left, top, right, bottom}},
        [&] { return shape_area(left, top, right, bottom); }, PixelSprite::Drawing::kOpaque,
        [&] { PainterTarget::ellipse(left, top, right, bottom); });
}

void ImageTarget::round_rect(int left, int top, int right, int bottom, int corner_width,
                             int corner_height) {
    draw_remembered(
        {.command = DrawingKey::Command::kRoundRect,
         .numbers = {left, top, right, bottom, corner_width, corner_height}},
        [&] { return shape_area(left, top, right, bottom); }, PixelSprite::Drawing::kOpaque,
        [&] { PainterTarget::round_rect(left, top, right, bottom, corner_width, corner_height); });
}

void ImageTarget::line(int x1, int y1, int x2, int y2) {
    // A line's area is the box of its two end points with the pen margin around it.
    draw_remembered(
        {.command = DrawingKey::Command::kLine, .numbers = {x1, y1, x2, y2}},
        [&] { return shape_area(x1, y1, x2, y2); }, PixelSprite::Drawing::kOpaque,
        [&] { PainterTarget::line(x1, y1, x2, y2); });
}

// Anti-aliased glyphs blend with what lies below, so a text's sprite is put down only on the
// pixels it was captured on. A turned text is always drawn through the painter.
void ImageTarget::write_text(int x, int y, const std::string& text) {
    const auto draw = [&] { PainterTarget::write_text(x, y, text); };
    // A turned text does not fit the upright box computed below, so it bypasses the memo and
    // leaves the drawn area unknown.
    if (state().font.escapement != 0) {
        draw();
        drawn_unknown_ = true;
        return;
    }
    // The text's box with a text height all round: glyphs stay well inside it.
    const auto area = [&] {
        const TextExtent extent = measure_text(text);
        const double width = to_pixels_x(extent.width);
        const double height = to_pixels_y(extent.height);
        // Example: a text 12 pixels high gets a 12-pixel margin on every side, while a text 3
        // pixels high still gets 4.
        const double margin = std::max(4.0, height);
        return QRectF(to_pixels_x(x) - margin, to_pixels_y(y) - margin, width + 2 * margin,
                      height + 2 * margin)
            .toAlignedRect();
    };
    draw_remembered({.command = DrawingKey::Command::kText, .numbers = {x, y}, .text = text}, area,
                    PixelSprite::Drawing::kBlended, draw);
}

void ImageTarget::set_clip(const Clip& clip) {
    // Once clipped, fills and shapes go through the painter, so the clip applies to them.
    clipped_ = true;
    PainterTarget::set_clip(clip);
}

void ImageTarget::clear_clip() {
    // Clearing the clip lets direct fills and sprites resume on an RGB32 image.
    clipped_ = false;
    PainterTarget::clear_clip();
}

} // namespace common
