#pragma once

#include <cstddef>
#include <cstdint>

// The fuzz targets, callable from the corpus replay as well as from libFuzzer.

// Reads any bytes as a package: the header read and the whole payload walk must end without a
// crash, a hang or an allocation beyond the input.
void fuzz_package_reader(const std::uint8_t* data, std::size_t size);

// Installs any bytes as a package into a scratch root; null when all went as it must, else
// what went wrong: a file outside the installation folder and the root's own places, a
// failed installation that changed the folder, a staging folder left behind, or an
// "uninstall.ini" with a section or key that the package did not declare.
const char* fuzz_installation(const std::uint8_t* data, std::size_t size);
