#pragma once

#include <string>

namespace generation {

// 0 for an empty name, 1 when another instance holds the named mutex, 2 after creating it
// (kept in g_instance_mutex).
int check_single_instance(const std::string& name);
// Closes g_instance_mutex when one was created.
void close_instance_mutex();

} // namespace generation
