/*
 * Answers the NT-based check with a constant true.
 */
#include "platform/system_family.h"

namespace platform {

bool system_is_nt_based() {
    return true;
}

} // namespace platform
