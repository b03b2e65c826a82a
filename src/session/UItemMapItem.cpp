/*
 * Reads and writes the "TableMaps" pair text and the flags it shares with field maps.
 * ReadTableMaps turns old "#" separators into ";", splits the text into entries and fields, checks
 * each flag and field count, and keeps the first three fields. WriteTableMaps writes the same
 * three fields back with BoolToStr flags.
 */
#include "session/UItemMapItem.h"

#include "base/UStrUtil.h"

namespace zandolin {

bool TryReadMapFlag(std::string_view text, bool& value) {
    const std::string trimmed = Trim(text);
    // Any integer counts as a flag: "5" and "-1" read true and "0" reads false, after surrounding
    // spaces are trimmed.
    if (const auto number = TryStrToInt64(trimmed)) {
        value = *number != 0;
        return true;
    }
    if (SameText(trimmed, "True") || SameText(trimmed, "False")) {
        value = SameText(trimmed, "True");
        return true;
    }
    return false;
}

std::string NormalizeMapSeparators(std::string_view text) {
    // A single ";" anywhere leaves every "#" as it is, so a name that holds "#" survives in a
    // new-format text.
    if (text.find(';') != std::string_view::npos)
        return std::string(text);
    return ReplaceAll(text, "#", ";");
}

TItemMapItems ReadTableMaps(std::string_view text, int minFields) {
    TItemMapItems items;
    for (const std::string& entry : SplitText(NormalizeMapSeparators(text), '|')) {
        const std::vector<std::string> fields = SplitText(entry, ';');
        TItemMapItem item;
        // The flag is checked before the field count, so a bad flag is reported even on a short
        // entry.
        if (!TryReadMapFlag(fields[0], item.Include))
            throw EItemMapError("TableMaps: the entry \"" + entry + "\" does not start with -1 or 0");
        if (static_cast<int>(fields.size()) < minFields)
            throw EItemMapError("TableMaps: the entry \"" + entry + "\" has too few fields");
        // With a minFields below 3, missing names read as empty.
        item.SourceName = fields.size() > 1 ? fields[1] : "";
        item.DestName = fields.size() > 2 ? fields[2] : "";
        items.push_back(std::move(item));
    }
    return items;
}

std::string WriteTableMaps(const TItemMapItems& items) {
    std::string text;
    for (const TItemMapItem& item : items) {
        if (!text.empty())
            text += '|';
        text += BoolToStr(item.Include) + ";" + item.SourceName + ";" + item.DestName;
    }
    return text;
}

} // namespace zandolin
