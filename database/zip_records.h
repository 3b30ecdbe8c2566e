#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>

// A ZIP archive names its entries three times: the end record counts them, the central
// directory lists them, each local header before an entry's data names it again. Readers
// trust one or the other; an archive on which they disagree is damaged or made to deceive.

namespace database {

// The end record (with its ZIP64 form, when there is one) counts exactly the entries of the
// central directory, which fills the room between its stated start and the end record; every
// directory entry's local header stands at the entry's offset and holds its name, method and
// encryption flag, and its CRC and sizes, or the data descriptor after its data does; no two
// entries' records overlap and all end before the directory. False also when the archive
// cannot be read.
bool zip_records_agree(const std::filesystem::path& archive);

// Puts into each of `fields` that holds 0xffffffff (they are given in the format's order) the
// value that the ZIP64 extra field among the `extra` data holds for it. False when that field
// is missing, too short, or the extra data is cut off.
bool take_zip64_fields(const std::string& extra, std::initializer_list<std::uint64_t*> fields);

} // namespace database
