#pragma once

#include "common/draw_target.h"
#include "common/pixel_sprite.h"

#include <QImage>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// The drawing commands an image target has seen, and for those seen again what they did to
// the pixels. Symbol pictures draw the same frame, marks and digits at the same places again
// and again; their pixels are copied instead of being drawn through the painter once more.

namespace common {

// One drawing command with everything its pixels depend on.
struct DrawingKey {
    enum class Command { kRectangle, kEllipse, kRoundRect, kLine, kText };
    Command command;
    std::array<int, 6> numbers{};
    std::string text{};
    DrawState state{};
    QSize image_size{};
    int dots_per_metre_x = 0;
    int dots_per_metre_y = 0;

    bool operator==(const DrawingKey&) const = default;
};

struct DrawingKeyHash {
    std::size_t operator()(const DrawingKey& key) const;
};

class DrawingMemo {
public:
    // What is known of a command: a sprite of it that fits the image, or whether one is to be
    // captured now. The first time a command is seen it is only noted (most commands of a
    // printed page come once); from the second time on, when none of its sprites fits, one is
    // to be captured. A blended drawing keeps a sprite for each of the few backgrounds it comes
    // back on (digits beside bars of other digits), the one that fitted last tried first.
    struct Recalled {
        const PixelSprite* sprite = nullptr;
        bool capture = false;
    };
    Recalled recall(const DrawingKey& key, const QImage& image);
    // Captures a sprite of a command that `recall` asked for with `draw` on a scratch image of
    // the image's size, format and resolution, within `area`, and keeps it; null when it is not
    // kept. Commands whose drawing does not stay inside the area keep no sprite.
    const PixelSprite* capture(const DrawingKey& key, const QImage& image, const QRect& area,
                               PixelSprite::Drawing drawing,
                               const std::function<void(QImage& scratch)>& draw);

private:
    QImage& scratch_like(const QImage& image);
    // Keeps a captured sprite for the command, within the memory all sprites may take; null
    // when it is not kept.
    const PixelSprite* keep(const DrawingKey& key, PixelSprite sprite);
    void forget_all();

    struct Seen {
        bool keeps_no_sprite = false;
        std::vector<PixelSprite> sprites; // once seen again
    };
    std::unordered_map<DrawingKey, Seen, DrawingKeyHash> commands_;
    std::size_t sprite_bytes_ = 0;
    QImage scratch_;
};

} // namespace common
