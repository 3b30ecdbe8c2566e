#include "generation/single_instance.h"

#include "generation/program_globals.h"

namespace generation {

int check_single_instance(const std::string& name) {
    if (name.empty())
        return 0;
    if (platform::NamedMutex::is_held_elsewhere(name))
        return 1;
    auto& mutex = globals().g_instance_mutex;
    mutex = platform::NamedMutex::create(name);
    if (!mutex && platform::NamedMutex::is_held_elsewhere(name))
        return 1; // another instance took it in the meantime
    // Without a lock file of the user's own (another user's file or a link in its place) the
    // program runs unguarded rather than being kept from starting by someone else.
    return 2;
}

void close_instance_mutex() {
    globals().g_instance_mutex.reset();
}

} // namespace generation
