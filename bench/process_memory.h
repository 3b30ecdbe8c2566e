#pragma once

#include <malloc.h>

#include <fstream>
#include <string>

// Resident memory of the benchmark process, read from /proc: the figures the memory goals are
// measured in.

// The resident bytes now ("VmRSS") or at their peak since the last reset ("VmHWM").
inline long resident_bytes(const char* field = "VmRSS:") {
    std::ifstream status("/proc/self/status");
    std::string name;
    long kib = 0;
    while (status >> name) {
        if (name == field) {
            status >> kib;
            break;
        }
        status.ignore(1 << 12, '\n');
    }
    return kib * 1024;
}

inline long peak_resident_bytes() {
    return resident_bytes("VmHWM:");
}

// Gives freed heap memory back to the system and starts a new peak from what is resident now,
// so that the next peak shows what the measured step itself holds.
inline long start_memory_peak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    return resident_bytes();
}
