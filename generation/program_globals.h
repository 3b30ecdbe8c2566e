#pragma once

#include "platform/named_mutex.h"
#include "printing/label_template.h"

#include <memory>
#include <string>
#include <vector>

// The program-wide records and lists, created before the main window loads and released once
// when the program ends.

namespace generation {

struct ProgramGlobals {
    std::vector<std::string> g_print_codes;     // full codes queued for printing, one per label
    std::vector<std::string> g_generated_codes; // a batch run between generation and listing
    std::unique_ptr<platform::NamedMutex> g_instance_mutex;
    std::string g_message_title; // set by the splash window

    // The label template, rebuilt each time printing starts
    printing::LabelFormat g_label_format;
    printing::PageSetup g_page_setup;
    std::vector<printing::LabelElement> g_label_elements; // in drawing order
};

void init_globals();
void release_globals();
// The records created by init_globals; using them before is an internal consistency failure.
ProgramGlobals& globals();

} // namespace generation
