#pragma once

// Both symbol renderers compute edges in double precision and hand them to the drawing targets
// truncated toward zero, never rounded.

namespace symbols {

inline int truncated(double value) {
    return static_cast<int>(value);
}

} // namespace symbols
