#pragma once

#include "common/draw_target.h"

#include <functional>
#include <optional>
#include <vector>

// A drawing target for tests: it keeps every call with its exact coordinates and the state in
// force, and answers text measurements from a fixed table, so geometry does not depend on fonts.

namespace common {

enum class DrawKind { kFillRect, kRectangle, kEllipse, kRoundRect, kLine, kText };

struct DrawCall {
    DrawKind kind;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int corner_width = 0, corner_height = 0;
    std::string text;
    DrawState state;
    std::optional<Clip> clip; // the clip in force
};

class RecordingTarget : public DrawTarget {
public:
    std::vector<DrawCall> calls;

    // The fixed metrics: per character 21 x font size wide (a CJK character 35 x size), and
    // 42 x font size high. Tests may replace it.
    std::function<TextExtent(const std::string& text, const DrawState& state)> metrics =
        fixed_metrics;
    static TextExtent fixed_metrics(const std::string& text, const DrawState& state);

    std::vector<DrawCall> calls_of(DrawKind kind) const;
    // The texts written with exactly this content, in order.
    std::vector<DrawCall> texts_of(const std::string& text) const;

    void fill_rect(int left, int top, int right, int bottom) override;
    void rectangle(int left, int top, int right, int bottom) override;
    void ellipse(int left, int top, int right, int bottom) override;
    void round_rect(int left, int top, int right, int bottom, int corner_width,
                    int corner_height) override;
    void line(int x1, int y1, int x2, int y2) override;
    void write_text(int x, int y, const std::string& text) override;
    TextExtent measure_text(const std::string& text) override;
    void set_clip(const Clip& clip) override;
    void clear_clip() override;

    // Every clip set, in order.
    std::vector<Clip> clips;

private:
    std::optional<Clip> clip_;
    void record(DrawKind kind, int x1, int y1, int x2, int y2, std::string text = {});
};

} // namespace common
