#pragma once
// The outputer of a run without a window: errors, messages and the end of each item become lines
// of the log file; start and progress are not reported.

#include "execute/UConvertOutputer.h"

namespace zandolin {

struct TRowChanges;

// "Rows updated: u, inserted: i, deleted: d." and, when some found no row to update, how many.
std::string RowChangesText(const TRowChanges& changes);

class TLogConvertOutputer : public TConvertOutputer {
    ZANDOLIN_CLASS(TLogConvertOutputer)
public:
    void HandleError() override;
    void HandleMessage() override;
    void HandleStart() override {}
    // The two descriptions (when both are set), then "<n> records    Elapsed: hh:mm:ss" and the
    // failed rows when there were any.
    void HandleEnd() override;
    void HandleProgress() override {}
};

} // namespace zandolin
