#pragma once

#include "database/record_file_engine.h"

#include <string>
#include <vector>

namespace database::testing {

// The records that the killed writers add to a file of name, code and flag: record i holds a
// long name with i, the code i and the flag i % 2 == 0.
inline std::vector<FieldValue> numbered_record(int i) {
    return {"产品" + std::to_string(i) + std::string(40, 'x'), std::to_string(i), i % 2 == 0};
}

// How many of the first `count` records of the current database are numbered_record(1),
// numbered_record(2), ... in that order, every field whole.
inline int whole_numbered_records(RecordFileEngine& engine, int count) {
    int whole = 0;
    for (bool on = engine.go_to_first(); on && engine.record_number() <= count;
         on = engine.skip()) {
        const std::vector<FieldValue> expected = numbered_record(engine.record_number());
        bool same = true;
        for (std::size_t field = 0; field < expected.size(); ++field)
            same = same && engine.read_field(static_cast<int>(field) + 1) == expected[field];
        whole += same;
    }
    return whole;
}

} // namespace database::testing
