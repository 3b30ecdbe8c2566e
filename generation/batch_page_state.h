#pragma once

#include "generation/batch_codes.h"
#include "generation/separator_window.h"
#include "symbols/symbol_type.h"

#include <random>

namespace generation {

// The state of the batch page, owned by the main window.
struct BatchPageState {
    int g_batch_type = symbols::kEan13; // type of the run last generated
    SeparatorChoice separator;          // g_separate_by_space, g_separate_by_line of one save
    bool generation_running = false;    // a run is processing window events
    UniformDraw shuffle_draw = seeded_uniform_draw(std::random_device{}());
};

} // namespace generation
