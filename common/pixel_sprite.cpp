#include "common/pixel_sprite.h"

#include <algorithm>
#include <utility>

namespace common {
namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;
// Drawing on a 32-bit RGB image always leaves an opaque pixel, never this one.
constexpr QRgb kUndrawn = 0x00000000;

QRgb* row_of(QImage& image, int y) {
    return reinterpret_cast<QRgb*>(image.scanLine(y));
}
const QRgb* row_of(const QImage& image, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y));
}

void fill_area(QImage& image, const QRect& area, QRgb value) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        std::fill_n(row_of(image, y) + area.left(), area.width(), value);
}

struct Changes {
    QRect bounds;
    bool reached_edge = false; // of the area, inside the image
};

// The pixels of the area that differ from the background; `run` is told of each row's runs.
template <typename OnRun>
Changes find_changes(const QImage& image, const QRect& area, QRgb background, OnRun on_run) {
    Changes changes;
    const QRect all = image.rect();
    const auto on_edge = [&](int x, int y) {
        return (x == area.left() && x != all.left()) || (x == area.right() && x != all.right()) ||
               (y == area.top() && y != all.top()) || (y == area.bottom() && y != all.bottom());
    };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const QRgb* row = row_of(image, y);
        for (int x = area.left(); x <= area.right();) {
            if (row[x] == background) {
                ++x;
                continue;
            }
            const int start = x;
            while (x <= area.right() && row[x] != background)
                ++x;
            on_run(start, y, x - start, row + start);
            changes.bounds |= QRect(start, y, x - start, 1);
            changes.reached_edge |= on_edge(start, y) || on_edge(x - 1, y);
        }
    }
    return changes;
}

} // namespace

std::optional<PixelSprite> PixelSprite::capture(QImage& scratch, const QRect& area, Drawing drawing,
                                                const QImage& target,
                                                const std::function<void()>& draw) {
    const QRect inside = area.intersected(scratch.rect());
    if (inside.isEmpty())
        return std::nullopt;
    PixelSprite sprite;
    sprite.drawing_ = drawing;
    if (drawing == Drawing::kOpaque) {
        fill_area(scratch, inside, kUndrawn);
        draw();
        const auto keep_run = [&sprite](int x, int y, int length, const QRgb* pixels) {
            sprite.runs_.push_back({x, y, length});
            sprite.colours_.insert(sprite.colours_.end(), pixels, pixels + length);
        };
        const Changes set = find_changes(scratch, inside, kUndrawn, keep_run);
        if (set.reached_edge)
            return std::nullopt;
        sprite.touched_ = set.bounds;
        return sprite;
    }
    // Blending moves a pixel furthest when what lies below is white or black, so a pixel that a
    // glyph covers enough to change anything at all changes on one of the two.
    QRect touched;
    for (QRgb background : {kWhite, kBlack}) {
        fill_area(scratch, inside, background);
        draw();
        const Changes changes =
            find_changes(scratch, inside, background, [](int, int, int, auto) {});
        if (changes.reached_edge)
            return std::nullopt;
        touched |= changes.bounds;
    }
    sprite.touched_ = touched;
    sprite.capture_blended(scratch, target, draw);
    return sprite;
}

// Each pixel blends with its own pixel below, so the drawing over the target's pixels in the
// touched area is what it does on the target.
void PixelSprite::capture_blended(QImage& scratch, const QImage& target,
                                  const std::function<void()>& draw) {
    const QRect& t = touched_;
    for (int y = t.top(); y <= t.bottom(); ++y) {
        const QRgb* below = row_of(target, y) + t.left();
        below_.insert(below_.end(), below, below + t.width());
        std::copy_n(below, t.width(), row_of(scratch, y) + t.left());
    }
    draw();
    for (int y = t.top(); y <= t.bottom(); ++y) {
        const QRgb* after = row_of(std::as_const(scratch), y) + t.left();
        after_.insert(after_.end(), after, after + t.width());
    }
}

std::size_t PixelSprite::bytes() const {
    return sizeof(PixelSprite) + runs_.capacity() * sizeof(Run) +
           (colours_.capacity() + below_.capacity() + after_.capacity()) * sizeof(QRgb);
}

bool PixelSprite::fits(const QImage& image) const {
    if (drawing_ == Drawing::kOpaque)
        return true;
    const QRect& t = touched_;
    const std::size_t width = static_cast<std::size_t>(t.width());
    for (int y = t.top(), i = 0; y <= t.bottom(); ++y, ++i)
        if (!std::equal(below_.data() + i * width, below_.data() + (i + 1) * width,
                        row_of(image, y) + t.left()))
            return false;
    return true;
}

void PixelSprite::put_on(QImage& image) const {
    uchar* const bits = image.bits();
    const qsizetype row_bytes = image.bytesPerLine();
    const auto row = [&](int y) { return reinterpret_cast<QRgb*>(bits + y * row_bytes); };
    if (drawing_ == Drawing::kOpaque) {
        const QRgb* colour = colours_.data();
        for (const Run& run : runs_) {
            QRgb* to = row(run.y) + run.x;
            // Dotted lines are mostly single pixels, for which a copy call costs more than the
            // pixel.
            if (run.length == 1)
                *to = *colour;
            else
                std::copy_n(colour, run.length, to);
            colour += run.length;
        }
        return;
    }
    const QRect& t = touched_;
    const std::size_t width = static_cast<std::size_t>(t.width());
    for (int y = t.top(), i = 0; y <= t.bottom(); ++y, ++i)
        std::copy_n(after_.data() + i * width, width, row(y) + t.left());
}

} // namespace common
