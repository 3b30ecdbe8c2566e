/*
 * Remembers drawing commands by everything their pixels depend on, and for commands seen again
 * hands back captured pixel sprites. recall comes first for each command: a new key is only noted,
 * while a known key returns a fitting sprite or asks for a capture. capture then draws the command
 * on a scratch image through the caller's function and passes the result to keep, which counts
 * sprite bytes against a fixed budget. Every limit is enforced by forgetting everything at once,
 * never by evicting single entries.
 */
#include "common/drawing_memo.h"

#include <algorithm>
#include <functional>

namespace common {
namespace {

// Mixes one value into the running hash with the golden-ratio constant and shifts, so the order of
// the values changes the result.
void combine(std::size_t& seed, std::size_t value) {
    seed ^= value + 0x9E3779B97F4A7C15ull + (seed << 6) + (seed >> 2);
}

} // namespace

std::size_t DrawingKeyHash::operator()(const DrawingKey& key) const {
    std::size_t seed = static_cast<std::size_t>(key.command);
    for (int number : key.numbers)
        combine(seed, static_cast<std::size_t>(number));
    combine(seed, std::hash<std::string>()(key.text));
    const DrawState& s = key.state;
    for (std::uint32_t value : {s.brush_colour, s.pen_colour, s.text_colour, s.text_background})
        combine(seed, value);
    combine(seed, static_cast<std::size_t>(s.pen_width));
    combine(seed, std::hash<std::string>()(s.font.face));
    combine(seed, static_cast<std::size_t>(s.font.size));
    combine(seed, static_cast<std::size_t>(key.image_size.width()));
    combine(seed, static_cast<std::size_t>(key.image_size.height()));
    return seed;
}

DrawingMemo::Recalled DrawingMemo::recall(const DrawingKey& key, const QImage& image) {
    constexpr std::size_t kMostCommands = 4096;
    const auto found = commands_.find(key);
    if (found == commands_.end()) {
        // At 4096 commands the whole memo is dropped, sprites included, before the new key goes
        // in.
        if (commands_.size() == kMostCommands)
            forget_all();
        commands_.emplace(key, Seen{});
        return {};
    }
    Seen& seen = found->second;
    const auto fitting =
        std::find_if(seen.sprites.begin(), seen.sprites.end(),
                     [&image](const PixelSprite& kept) { return kept.fits(image); });
    if (fitting != seen.sprites.end()) {
        // The fitting sprite moves to the front, so it is tried first next time; the returned
        // pointer stays valid only until this command's sprites change or the memo is forgotten.
        std::iter_swap(seen.sprites.begin(), fitting);
        return {.sprite = &seen.sprites.front()};
    }
    return {.capture = !seen.keeps_no_sprite};
}

const PixelSprite* DrawingMemo::capture(const DrawingKey& key, const QImage& image,
                                        const QRect& area, PixelSprite::Drawing drawing,
                                        const std::function<void(QImage& scratch)>& draw) {
    constexpr std::size_t kMostBackgrounds = 16;
    // operator[] recreates the entry when the memo was forgotten since recall.
    Seen& seen = commands_[key];
    // A seventeenth background clears all sixteen sprites of this command and takes their bytes
    // off the count.
    if (seen.sprites.size() == kMostBackgrounds) {
        for (const PixelSprite& dropped : seen.sprites)
            sprite_bytes_ -= dropped.bytes();
        seen.sprites.clear();
    }
    QImage& scratch = scratch_like(image);
    std::optional<PixelSprite> captured =
        PixelSprite::capture(scratch, area, drawing, image, [&] { draw(scratch); });
    if (!captured) {
        seen.keeps_no_sprite = true;
        return nullptr;
    }
    return keep(key, std::move(*captured));
}

const PixelSprite* DrawingMemo::keep(const DrawingKey& key, PixelSprite sprite) {
    constexpr std::size_t kMostSpriteBytes = std::size_t{64} << 20;
    const std::size_t bytes = sprite.bytes();
    // Example: with 60 MiB kept, a 5 MiB sprite would pass 64 MiB, so everything is forgotten
    // first; the entry is looked up only after that, so no reference outlives the clear.
    if (sprite_bytes_ + bytes > kMostSpriteBytes)
        forget_all();
    Seen& seen = commands_[key];
    if (bytes > kMostSpriteBytes) {
        seen.keeps_no_sprite = true;
        return nullptr;
    }
    sprite_bytes_ += bytes;
    seen.sprites.push_back(std::move(sprite));
    return &seen.sprites.back();
}

void DrawingMemo::forget_all() {
    commands_.clear();
    sprite_bytes_ = 0;
}

QImage& DrawingMemo::scratch_like(const QImage& image) {
    if (scratch_.size() != image.size() || scratch_.format() != image.format() ||
        scratch_.dotsPerMeterX() != image.dotsPerMeterX() ||
        scratch_.dotsPerMeterY() != image.dotsPerMeterY() ||
        scratch_.devicePixelRatio() != image.devicePixelRatio()) {
        scratch_ = QImage(image.size(), image.format());
        scratch_.setDevicePixelRatio(image.devicePixelRatio());
        scratch_.setDotsPerMeterX(image.dotsPerMeterX());
        scratch_.setDotsPerMeterY(image.dotsPerMeterY());
    }
    return scratch_;
}

} // namespace common
