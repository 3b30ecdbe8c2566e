#include "database/record_keys.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace database {
namespace {

// A key's length: one byte below 255, else 255 and four bytes.
constexpr unsigned char kLongLength = 255;

std::size_t length_bytes(std::size_t length) {
    return length < kLongLength ? 1 : 1 + sizeof(std::uint32_t);
}

// A third of the table stays empty, so that runs of filled slots stay short.
std::size_t slots_for(std::size_t records) {
    return std::max<std::size_t>(records + records / 2 + 1, 16);
}

// Room for the keys of a file's records, most of them codes of up to 13 digits; room that
// stays unused is never touched and costs no memory.
constexpr std::size_t kTypicalKeyBytes = 16;

} // namespace

void RecordKeys::reserve(std::size_t records) {
    offsets_.reserve(records);
    bytes_.reserve(records * kTypicalKeyBytes);
    if (slots_for(records) > slots_.size()) {
        slots_.assign(slots_for(records), 0);
        place_all();
    }
}

bool RecordKeys::append(std::optional<std::string_view> key) {
    const auto offset = key ? store(*key) : std::optional(kNoKey);
    if (!offset)
        return false;
    offsets_.push_back(*offset);
    insert(offsets_.size() - 1);
    return true;
}

bool RecordKeys::replace(std::size_t record, std::optional<std::string_view> key) {
    erase(record);
    const std::string_view old = key_of(record);
    if (offsets_[record] != kNoKey)
        stale_bytes_ += length_bytes(old.size()) + old.size();
    offsets_[record] = kNoKey;
    const auto offset = key ? store(*key) : std::optional(kNoKey);
    if (!offset)
        return false;
    offsets_[record] = *offset;
    insert(record);
    if (stale_bytes_ > bytes_.size() / 2)
        drop_stale_bytes();
    return true;
}

std::optional<std::size_t> RecordKeys::find(std::string_view key) const {
    if (slots_.empty())
        return std::nullopt;
    std::optional<std::size_t> first;
    for (std::size_t slot = home_slot(key); slots_[slot] != 0; slot = next_slot(slot)) {
        const std::size_t record = slots_[slot] - 1;
        if ((!first || record < *first) && key_of(record) == key)
            first = record;
    }
    return first;
}

void RecordKeys::clear() {
    std::vector<char>().swap(bytes_);
    std::vector<std::uint32_t>().swap(offsets_);
    std::vector<std::uint32_t>().swap(slots_);
    stale_bytes_ = 0;
    filled_ = 0;
}

std::optional<std::uint32_t> RecordKeys::store(std::string_view key) {
    const std::size_t offset = bytes_.size();
    if (offset + length_bytes(key.size()) + key.size() >= kNoKey)
        return std::nullopt;
    if (key.size() < kLongLength) {
        bytes_.push_back(static_cast<char>(key.size()));
    } else {
        bytes_.push_back(static_cast<char>(kLongLength));
        const auto length = static_cast<std::uint32_t>(key.size());
        bytes_.resize(bytes_.size() + sizeof length);
        std::memcpy(bytes_.data() + bytes_.size() - sizeof length, &length, sizeof length);
    }
    bytes_.insert(bytes_.end(), key.begin(), key.end());
    return static_cast<std::uint32_t>(offset);
}

std::string_view RecordKeys::key_of(std::size_t record) const {
    const std::uint32_t offset = offsets_[record];
    if (offset == kNoKey)
        return {};
    const char* at = bytes_.data() + offset;
    std::size_t length = static_cast<unsigned char>(*at++);
    if (length == kLongLength) {
        std::uint32_t long_length;
        std::memcpy(&long_length, at, sizeof long_length);
        length = long_length;
        at += sizeof long_length;
    }
    return {at, length};
}

// The hash scaled to the table's length.
std::size_t RecordKeys::home_slot(std::string_view key) const {
    const auto hash = static_cast<unsigned __int128>(std::hash<std::string_view>{}(key));
    return static_cast<std::size_t>((hash * slots_.size()) >> 64);
}

std::size_t RecordKeys::next_slot(std::size_t slot) const {
    return slot + 1 == slots_.size() ? 0 : slot + 1;
}

void RecordKeys::insert(std::size_t record) {
    if (offsets_[record] == kNoKey)
        return;
    if ((filled_ + 1) * 3 > slots_.size() * 2)
        grow_slots(); // places this record too
    else
        place(record);
}

void RecordKeys::place(std::size_t record) {
    if (offsets_[record] == kNoKey)
        return;
    std::size_t slot = home_slot(key_of(record));
    while (slots_[slot] != 0)
        slot = next_slot(slot);
    slots_[slot] = static_cast<std::uint32_t>(record + 1);
    ++filled_;
}

// Takes the record's slot out and moves later slots of its run back, so that every key
// stays reachable from its home slot without gaps.
void RecordKeys::erase(std::size_t record) {
    if (offsets_[record] == kNoKey)
        return;
    std::size_t hole = home_slot(key_of(record));
    while (slots_[hole] != record + 1)
        hole = next_slot(hole);
    for (std::size_t next = next_slot(hole); slots_[next] != 0; next = next_slot(next)) {
        const std::size_t home = home_slot(key_of(slots_[next] - 1));
        // The key at `next` may fill the hole when its home is not between the two.
        const bool home_after_hole =
            hole <= next ? (home > hole && home <= next) : (home > hole || home <= next);
        if (!home_after_hole) {
            slots_[hole] = slots_[next];
            hole = next;
        }
    }
    slots_[hole] = 0;
    --filled_;
}

void RecordKeys::place_all() {
    filled_ = 0;
    for (std::size_t record = 0; record < offsets_.size(); ++record)
        place(record);
}

void RecordKeys::grow_slots() {
    slots_.assign(std::max<std::size_t>(slots_.size() * 2, slots_for(offsets_.size())), 0);
    place_all();
}

// Keys replaced by others leave their bytes behind; copying the live ones frees them.
void RecordKeys::drop_stale_bytes() {
    std::vector<char> live;
    live.reserve(bytes_.size() - stale_bytes_);
    for (std::size_t record = 0; record < offsets_.size(); ++record) {
        if (offsets_[record] == kNoKey)
            continue;
        const char* start = bytes_.data() + offsets_[record];
        const std::string_view key = key_of(record);
        offsets_[record] = static_cast<std::uint32_t>(live.size());
        live.insert(live.end(), start, key.data() + key.size());
    }
    bytes_ = std::move(live);
    stale_bytes_ = 0;
}

} // namespace database
