/*
 * Writes and reads the per-table field map text that pairs source columns with destination fields.
 * Write walks every origin column and, for a selected one, takes the destination field, date
 * format and flag at that column's selection position. Read clears both selections and rebuilds
 * them in entry order, so the nth selected entry becomes the nth destination item.
 */
#include "session/UFieldsMapStringTranslator.h"

#include "base/UStrUtil.h"
#include "session/UDestOptions.h"
#include "session/UItemMapItem.h"
#include "session/USourceOptions.h"

#include <vector>

namespace zandolin {

namespace {

constexpr int MinEntryFields = 3;

bool ReadFlag(const std::string& entry, const std::string& text) {
    bool value = false;
    if (!TryReadMapFlag(text, value))
        throw EItemMapError("FieldsMaps: the entry \"" + entry + "\" has a flag that is not -1 or 0");
    return value;
}

} // namespace

std::string TFieldsMapStringTranslator::Write() const {
    std::string text;
    for (int i = 0; i < SourceOptions->OriginColumnCount(); ++i) {
        const int position = SourceOptions->IndexOfSelectedColumn(i);
        // A selected column with no destination item at its position is written as not selected.
        const bool selected = position >= 0 && position < DestOptions->GetDestItemCount();
        const std::string field = selected ? DestOptions->GetFieldName(position) : "";
        const std::string dateFormat = selected ? DestOptions->GetDateFormat(position) : "";
        const bool flagged = selected && DestOptions->FlaggedFields.IndexOf(field) >= 0;
        if (i > 0)
            text += '|';
        text += BoolToStr(selected) + ";" + SourceOptions->OriginColumns[i] + ";" + field + ";" + dateFormat +
                ";" + BoolToStr(flagged);
    }
    return text;
}

void TFieldsMapStringTranslator::Read(std::string_view text) {
    SourceOptions->ClearColumnSelection();
    DestOptions->ClearDestItems();
    const std::vector<std::string> entries = SplitText(text, '|');
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<std::string> fields = SplitText(entries[i], ';');
        if (static_cast<int>(fields.size()) < MinEntryFields)
            throw EItemMapError("FieldsMaps: the entry \"" + entries[i] + "\" has too few fields");
        // An unselected entry must still have three fields and a readable flag, but it adds
        // nothing.
        if (!ReadFlag(entries[i], fields[0]))
            continue;
        // The entry's index is taken as the origin column index, so the entries must keep column
        // order.
        SourceOptions->AddSelectedColumn(static_cast<int>(i), fields[1]);
        TDestItemInfo info;
        info.FieldName = fields[2];
        info.DateFormat = fields.size() > 3 ? fields[3] : "";
        // The flag is read only when a fifth field exists; when it is missing, the flag is false.
        info.Flag = fields.size() > 4 && ReadFlag(entries[i], fields[4]);
        DestOptions->AddDestItem(info);
    }
}

} // namespace zandolin
