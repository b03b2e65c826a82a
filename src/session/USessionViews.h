#pragma once
// Whether and which views a run creates: a batch that copies tables of a source schema into SQLite
// creates the schema's views after them, unless its CopyViews is off.

namespace zandolin {

class TConvertSession;

// Creates the views of the batch's schema in the destination when the session is such a batch; each
// view is noted in the run log, created or with why not. Returns the number created.
int CreateViewsOfBatch(const TConvertSession& session);

} // namespace zandolin
