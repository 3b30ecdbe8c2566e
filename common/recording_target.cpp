/*
 * Stands in for a real drawing target. Each drawing command is appended to the public `calls`
 * list, together with its coordinates and a copy of the drawing state and clip that are in force
 * at that moment. Setting a clip changes the clip stamped on later calls and is also logged in
 * `clips`. Text measurement goes through the replaceable `metrics` function, which defaults to the
 * fixed table in `fixed_metrics`.
 */
#include "common/recording_target.h"

namespace common {

// Width comes from counting characters, not bytes. For example, "a中" at font size 2 gives 21·2 +
// 35·2 = 112 wide and 42·2 = 84 high.
TextExtent RecordingTarget::fixed_metrics(const std::string& text, const DrawState& state) {
    int width = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The UTF-8 lead byte gives the sequence length: below 0x80 is one byte, below 0xE0 two,
        // below 0xF0 three, otherwise four. Any multi-byte character is measured as wide.
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        width += (length == 1 ? 21 : 35) * state.font.size;
        i += length;
    }
    return {width, 42 * state.font.size};
}

std::vector<DrawCall> RecordingTarget::calls_of(DrawKind kind) const {
    std::vector<DrawCall> result;
    for (const DrawCall& call : calls)
        if (call.kind == kind)
            result.push_back(call);
    return result;
}

std::vector<DrawCall> RecordingTarget::texts_of(const std::string& text) const {
    std::vector<DrawCall> result;
    for (const DrawCall& call : calls)
        if (call.kind == DrawKind::kText && call.text == text)
            result.push_back(call);
    return result;
}

void RecordingTarget::record(DrawKind kind, int x1, int y1, int x2, int y2, std::string text) {
    // The state and clip are copied into the call, so later changes to either leave calls already
    // recorded as they were.
    calls.push_back({kind, x1, y1, x2, y2, 0, 0, std::move(text), state(), clip_});
}

void RecordingTarget::fill_rect(int left, int top, int right, int bottom) {
    record(DrawKind::kFillRect, left, top, right, bottom);
}

void RecordingTarget::rectangle(int left, int top, int right, int bottom) {
    record(DrawKind::kRectangle, left, top, right, bottom);
}

void RecordingTarget::ellipse(int left, int top, int right, int bottom) {
    record(DrawKind::kEllipse, left, top, right, bottom);
}

void RecordingTarget::round_rect(int left, int top, int right, int bottom, int corner_width,
                                 int corner_height) {
    record(DrawKind::kRoundRect, left, top, right, bottom);
    // `record` leaves the corner sizes at zero, so they are filled into the call it just appended.
    calls.back().corner_width = corner_width;
    calls.back().corner_height = corner_height;
}

void RecordingTarget::line(int x1, int y1, int x2, int y2) {
    record(DrawKind::kLine, x1, y1, x2, y2);
}

void RecordingTarget::write_text(int x, int y, const std::string& text) {
    record(DrawKind::kText, x, y, 0, 0, text);
}

void RecordingTarget::set_clip(const Clip& clip) {
    clip_ = clip;
    // `clip_` holds only the current clip, while `clips` keeps every one ever set. Clearing adds
    // nothing to `clips`.
    clips.push_back(clip);
}

void RecordingTarget::clear_clip() {
    clip_.reset();
}

TextExtent RecordingTarget::measure_text(const std::string& text) {
    return metrics(text, state());
}

} // namespace common
