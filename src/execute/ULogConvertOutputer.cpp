/*
 * Turns an item's status events into log lines: an error or a message becomes its text, and the
 * end of an item becomes the descriptions, a count-and-time line and, for counted load types, the
 * row changes.
 */
#include "execute/ULogConvertOutputer.h"

#include "execute/UConvertStatus.h"
#include "formats/UValueTexts.h"

#include <cmath>
#include <fmt/format.h>

namespace zandolin {

// "records" counts the rows that did not fail; an update that matched no key is one of them.
std::string RowChangesText(const TRowChanges& changes) {
    std::string text = fmt::format("Rows updated: {}, inserted: {}, deleted: {}.", changes.Updated,
                                   changes.Inserted, changes.Deleted);
    // Example: Updated 5, Inserted 0, Deleted 0 and Unmatched 2 add the second sentence with 2;
    // with Unmatched 0 only the first sentence is written.
    if (changes.Unmatched > 0)
        text += fmt::format(" {} rows of the source found no row with their key to update: they were not "
                            "written (Upsert inserts them).",
                            changes.Unmatched);
    return text;
}

void TLogConvertOutputer::HandleError() {
    Output(CurrentStatus().ErrorText);
}

void TLogConvertOutputer::HandleMessage() {
    Output(CurrentStatus().MessageText);
}

void TLogConvertOutputer::HandleEnd() {
    const TConvertStatus& status = CurrentStatus();
    // ElapsedMs runs from StartTick to the moment of this call, not to EndTick, and it is rounded
    // to whole milliseconds for FormatElapsedTime.
    std::string text = fmt::format("{} records    Elapsed: {}", status.ConvertedRows,
                                   FormatElapsedTime(std::llround(status.ElapsedMs())));
    if (status.FailedRows > 0)
        text += fmt::format(".  {} rows can not convert.", status.FailedRows);
    // The descriptions go out only as a pair, and before the count line.
    if (!status.SourceDescription.empty() && !status.DestDescription.empty()) {
        Output(status.SourceDescription);
        Output(status.DestDescription);
    }
    Output(text);
    if (status.Changes.Counted)
        Output(RowChangesText(status.Changes));
}

} // namespace zandolin
