#pragma once

#include <QImage>
#include <QRect>

#include <functional>
#include <optional>
#include <vector>

// What one drawing command did to the pixels of a 32-bit image, kept so that the same command
// is put down again by copying pixels. Opaque drawing (aliased shapes in opaque colours) sets
// pixels whatever lies below; blended drawing (anti-aliased text) mixes each pixel with the
// one below, so it is put down only where the pixels below are those it was captured on.

namespace common {

class PixelSprite {
public:
    enum class Drawing { kOpaque, kBlended };

    // Runs `draw` on `scratch` (an image of the target's size, format and resolution) and keeps
    // what it did inside `area`; blended drawing is captured over the pixels of `target`.
    // Nothing when the drawing reached the edge of the area inside the image, so that it may
    // have gone further.
    static std::optional<PixelSprite> capture(QImage& scratch, const QRect& area, Drawing drawing,
                                              const QImage& target,
                                              const std::function<void()>& draw);

    // Whether putting the drawing on the image gives what drawing it there gives: always for
    // opaque drawing, for blended drawing where the pixels below are those it was captured on.
    bool fits(const QImage& image) const;
    // Puts the drawing on an image it fits.
    void put_on(QImage& image) const;

    // The pixels the drawing may touch.
    const QRect& touched() const { return touched_; }
    // The memory the sprite holds.
    std::size_t bytes() const;

private:
    struct Run {
        int x;
        int y;
        int length;
    };

    void capture_blended(QImage& scratch, const QImage& target, const std::function<void()>& draw);

    Drawing drawing_ = Drawing::kOpaque;
    QRect touched_;
    // Opaque: the runs of pixels set, with their colours in the order of the runs.
    std::vector<Run> runs_;
    std::vector<QRgb> colours_;
    // Blended: the touched pixels before and after, row by row.
    std::vector<QRgb> below_;
    std::vector<QRgb> after_;
};

} // namespace common
