#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace database {

// The key texts of a file's records in file order, in a hash table, so that a lookup by key
// costs a hash and a comparison of bytes instead of a search through the file's index pages.
// A record is named by its 0-based place in file order. Equal keys may repeat; a lookup
// answers the first record that holds the key. A record without a key text is never found.
class RecordKeys {
public:
    // Room for this many records without growing.
    void reserve(std::size_t records);
    // False, and nothing kept, when the texts no longer fit the table's offsets.
    bool append(std::optional<std::string_view> key);
    bool replace(std::size_t record, std::optional<std::string_view> key);
    std::optional<std::size_t> find(std::string_view key) const;
    std::size_t size() const { return offsets_.size(); }
    // Gives all memory back.
    void clear();

private:
    static constexpr std::uint32_t kNoKey = UINT32_MAX;

    std::optional<std::uint32_t> store(std::string_view key);
    std::string_view key_of(std::size_t record) const;
    std::size_t home_slot(std::string_view key) const;
    std::size_t next_slot(std::size_t slot) const;
    // Into the table, which grows when it would be too full.
    void insert(std::size_t record);
    void place(std::size_t record);
    void place_all();
    void erase(std::size_t record);
    void grow_slots();
    void drop_stale_bytes();

    // Each key: its length in 7-bit groups, then its bytes.
    std::vector<char> bytes_;
    std::size_t stale_bytes_ = 0;
    // Per record, where its key starts in bytes_, or kNoKey.
    std::vector<std::uint32_t> offsets_;
    // Linear probing; a slot holds a record's place + 1, 0 when empty.
    std::vector<std::uint32_t> slots_;
    std::size_t filled_ = 0;
};

} // namespace database
