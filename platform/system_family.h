#pragma once

namespace platform {

// Whether the system counts as NT-based for the programs: true here, so no helper for older
// systems is ever started.
bool system_is_nt_based();

} // namespace platform
