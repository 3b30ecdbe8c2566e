#pragma once

#include "platform/automation/provider.h"

#include <string>
#include <vector>

namespace automation {

// A recordset in ADO's XML persistence layout: the rowset schema (one attribute type a field,
// named c0, c1, ... with the field's name in rs:name) and one z:row a row, Null values left
// out.
std::string rowset_xml(const std::vector<Column>& columns,
                       const std::vector<const std::vector<Variant>*>& rows);

} // namespace automation
