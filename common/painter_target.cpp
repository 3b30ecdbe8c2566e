#include "common/painter_target.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace common {
namespace {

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

} // namespace

QColor to_qcolor(Colour colour) {
    return QColor(red_of(colour), green_of(colour), blue_of(colour));
}

double PainterTarget::to_pixels_x(double hundredths) {
    return hundredths_to_pixels(hundredths, painter().device()->logicalDpiX());
}

double PainterTarget::to_pixels_y(double hundredths) {
    return hundredths_to_pixels(hundredths, painter().device()->logicalDpiY());
}

int PainterTarget::to_hundredths_x(double pixels) {
    return static_cast<int>(
        std::lround(pixels_to_hundredths(pixels, painter().device()->logicalDpiX())));
}

int PainterTarget::to_hundredths_y(double pixels) {
    return static_cast<int>(
        std::lround(pixels_to_hundredths(pixels, painter().device()->logicalDpiY())));
}

QRect PainterTarget::device_rect(int left, int top, int right, int bottom) {
    // Edges are rounded separately so neighbouring rectangles meet without gap or overlap.
    const int l = static_cast<int>(std::lround(to_pixels_x(left)));
    const int t = static_cast<int>(std::lround(to_pixels_y(top)));
    const int r = static_cast<int>(std::lround(to_pixels_x(right)));
    const int b = static_cast<int>(std::lround(to_pixels_y(bottom)));
    return QRect(QPoint(std::min(l, r), std::min(t, b)), QSize(std::abs(r - l), std::abs(b - t)));
}

PainterTarget::PreparedFont& PainterTarget::current_font() {
    constexpr std::size_t kMostFonts = 16;
    const Font& f = state().font;
    const QPaintDevice* device = painter().device();
    const int dpi_x = device->logicalDpiX();
    const int dpi_y = device->logicalDpiY();
    for (PreparedFont& prepared : fonts_)
        if (prepared.spec == f && prepared.dpi_x == dpi_x && prepared.dpi_y == dpi_y)
            return prepared;
    if (fonts_.size() == kMostFonts)
        fonts_.clear();
    QFont font(QString::fromStdString(f.face));
    font.setPointSizeF(f.size > 0 ? f.size : 1);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    fonts_.push_back({f, dpi_x, dpi_y, font, QFontMetricsF(font, device), {}});
    return fonts_.back();
}

const QStaticText& PainterTarget::laid_out(PreparedFont& font, const std::string& text) {
    constexpr std::size_t kMostTexts = 256;
    if (const auto found = font.texts.find(text); found != font.texts.end())
        return found->second;
    if (font.texts.size() == kMostTexts)
        font.texts.clear();
    QStaticText laid_out(QString::fromStdString(text));
    laid_out.setTextFormat(Qt::PlainText);
    return font.texts.emplace(text, std::move(laid_out)).first->second;
}

void PainterTarget::apply_pen_and_brush(QPainter& p) {
    const DrawState& s = state();
    const double width = s.pen_width > 0 ? to_pixels_x(s.pen_width) : 0.0;
    p.setPen(QPen(to_qcolor(s.pen_colour), width, to_qt(s.pen_style)));
    if (s.brush_style == BrushStyle::kHollow)
        p.setBrush(Qt::NoBrush);
    else
        p.setBrush(to_qcolor(s.brush_colour));
}

void PainterTarget::fill_rect(int left, int top, int right, int bottom) {
    if (left == right || top == bottom)
        return;
    // A rectangle thinner than one device pixel still fills one, so thin bars never vanish.
    QRect r = device_rect(left, top, right, bottom);
    r.setWidth(std::max(r.width(), 1));
    r.setHeight(std::max(r.height(), 1));
    fill_pixels(r, to_qcolor(state().brush_colour));
}

void PainterTarget::fill_pixels(const QRect& pixels, const QColor& colour) {
    painter().fillRect(pixels, colour);
}

void PainterTarget::rectangle(int left, int top, int right, int bottom) {
    QPainter& p = painter();
    apply_pen_and_brush(p);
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
    const double steps = std::max(std::abs(delta.x()), std::abs(delta.y()));
    if (steps >= 1.0)
        p.drawLine(from, to - delta / steps);
}

void PainterTarget::write_text(int x, int y, const std::string& text) {
    QPainter& p = painter();
    PreparedFont& font = current_font();
    if (p.font() != font.font)
        p.setFont(font.font);
    p.save();
    p.translate(to_pixels_x(x), to_pixels_y(y));
    if (state().font.escapement != 0)
        p.rotate(-state().font.escapement / 10.0);
    if (state().text_background != kNoColour)
        p.fillRect(QRectF(0, 0, font.metrics.horizontalAdvance(QString::fromStdString(text)),
                          font.metrics.height()),
                   to_qcolor(state().text_background));
    p.setPen(to_qcolor(state().text_colour));
    p.drawStaticText(QPointF(0, 0), laid_out(font, text));
    p.restore();
}

TextExtent PainterTarget::measure_text(const std::string& text) {
    const QFontMetricsF& metrics = current_font().metrics;
    const QString qtext = QString::fromStdString(text);
    return {to_hundredths_x(metrics.horizontalAdvance(qtext)), to_hundredths_y(metrics.height())};
}

void PainterTarget::set_clip(const Clip& clip) {
    const QRectF area = device_rect(clip.left, clip.top, clip.right, clip.bottom);
    QPainterPath path;
    switch (clip.shape) {
    case ClipShape::kEllipse:
        path.addEllipse(area);
        break;
    case ClipShape::kRoundRect:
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

void ImageTarget::fill_pixels(const QRect& pixels, const QColor& colour) {
    QPainter& p = painter();
    if (image_.format() != QImage::Format_RGB32 || p.hasClipping() || !p.transform().isIdentity()) {
        PainterTarget::fill_pixels(pixels, colour);
        return;
    }
    // Bars are most of what the symbol pictures hold: an opaque fill goes straight into the
    // pixels the painter draws on, without the painter's per-call work.
    const QRect r = pixels.intersected(image_.rect());
    const QRgb rgb = colour.rgb();
    uchar* row = image_.bits() + r.top() * image_.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y, row += image_.bytesPerLine())
        std::fill_n(reinterpret_cast<QRgb*>(row) + r.left(), r.width(), rgb);
}

QPainter& ImageTarget::painter() {
    if (!painter_)
        painter_.emplace(&image_);
    return *painter_;
}

} // namespace common
