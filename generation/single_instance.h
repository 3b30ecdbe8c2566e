#pragma once

#include <string>

namespace generation {

// 0 for an empty name, 1 when another instance holds the named mutex, 2 otherwise, with the
// mutex created and kept in g_instance_mutex when a lock file of the user's own could be had.
int check_single_instance(const std::string& name);
// Closes g_instance_mutex when one was created.
void close_instance_mutex();

} // namespace generation
