#pragma once

#include "platform/automation/object.h"
#include "platform/automation/provider.h"

// ADO's Connection and Recordset objects ("ADODB.Connection", "ADODB.RecordSet") over the
// providers. Recordsets are client-side: their rows are read when they open, kept in memory,
// and changes go back to the provider on Update.

namespace automation {

ObjectRef make_ado_connection();
ObjectRef make_ado_recordset();

// The provider of an open connection object; throws when it is none or closed.
Provider& provider_of(const ObjectRef& connection);

// An open recordset over rows a provider produced.
ObjectRef recordset_over(RowSet rows, ObjectRef connection);

} // namespace automation
