// The date format detector and parser on any source text: detection, normalisation for each
// database, reading the date and time fields. The first byte picks the database, the regional names
// and the layout asked for; the rest is the value (lines of it form a sample column).
#include "FuzzSupport.h"
#include "base/UException.h"
#include "base/UStrUtil.h"
#include "formats/UDateFormatDetector.h"
#include "formats/UDateFormatParser.h"

#include <array>
#include <memory>

using namespace zandolin;

namespace {

std::unique_ptr<TDateLocaleTranslator> Translator(int kind) {
    switch (kind) {
    case 0:
        return std::make_unique<TDateLocaleTranslator>(
            std::array<std::string, 2>{"AM", "PM"},
            std::array<std::string, 12>{"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct",
                                        "Nov", "Dec"});
    case 1: // words longer and shorter than the English ones, and non-ASCII
        return std::make_unique<TDateLocaleTranslator>(
            std::array<std::string, 2>{"vorm.", "nachm."},
            std::array<std::string, 12>{"janv.", "févr.", "mars", "avr.", "mai", "juin", "juil.", "août",
                                        "sept.", "oct.", "nov.", "déc."});
    default: // regions without day-half words, month names in another script
        return std::make_unique<TDateLocaleTranslator>(
            std::array<std::string, 2>{"", ""},
            std::array<std::string, 12>{"1月", "2月", "3月", "4月", "5月", "6月", "7月", "8月", "9月", "10月",
                                        "11月", "12月"});
    }
}

std::unique_ptr<TDateFormatParser> NewParser(int database, int region) {
    if (database == 0)
        return std::make_unique<TSqliteDateFormatParser>(Translator(region));
    if (database == 1)
        return std::make_unique<TMsSqlDateFormatParser>(Translator(region));
    return std::make_unique<TDateFormatParser>(Translator(region));
}

// Parsers are built once per database and region, as the record loop keeps one per column.
TDateFormatParser& Parser(int database, int region) {
    static std::array<std::array<std::unique_ptr<TDateFormatParser>, 3>, 3> parsers;
    auto& parser = parsers[database][region];
    if (!parser)
        parser = NewParser(database, region);
    return *parser;
}

bool InRange(const TDateTimeParts& p) {
    return p.Year >= 1 && p.Year <= 9999 && p.Month >= 1 && p.Month <= 12 && p.Day >= 1 && p.Day <= 31 &&
           p.Hour >= 0 && p.Hour <= 23 && p.Minute >= 0 && p.Minute <= 59 && p.Second >= 0 &&
           p.Second <= 59 && p.Millisecond >= 0 && p.Millisecond <= 999;
}

void ParseFields(TDateFormatParser& parser, std::string_view value, std::string_view layout) {
    try {
        const TDateTimeParts parts = parser.ParseDateTime(value, layout);
        fuzz::Check(InRange(parts), "parsed fields are in range", ToString(parts));
    } catch (const EConvertError&) {
        // impossible fields are reported, as they should be
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const uint8_t choice = data[0];
    const std::string_view value = fuzz::AsText(data + 1, size - 1);

    TDateFormatDetector& detector = *[] {
        static TDateFormatDetector instance;
        return &instance;
    }();
    const std::string_view detected = detector.Detect(value);
    fuzz::Check(detected == TDateFormatDetector::CannotDetect ||
                    TDateFormatDetector::IndexOfLayout(detected) >= 0,
                "the detector answers a layout of its table", detected);

    TDateFormatParser& parser = Parser(choice % 3, choice / 3 % 3);
    const std::vector<std::string>& choices = parser.LayoutChoices();
    const std::string& asked = choices[choice % choices.size()];

    const std::string perRecord = parser.Normalize(value, TDateFormatParser::DetectPerRecord);
    fuzz::Check(parser.Normalize(value, TDateFormatParser::DetectPerRecord) == perRecord,
                "normalising twice gives the same text", value);
    const std::string fixed = parser.Normalize(value, asked);
    fuzz::Check(parser.Normalize(value, asked) == fixed, "a cached layout gives the same text", value);
    parser.Normalize(value, detected);

    ParseFields(parser, value, detected);
    ParseFields(parser, value, asked);

    // A few lines show the column paths; each line costs a full detection.
    TSampleRows rows;
    for (const std::string& line : SplitText(value, '\n'))
        if (rows.size() < 4)
            rows.push_back({line, std::string(detected)});
    parser.DetectColumnLayout(rows, 0);
    parser.DetectColumnLayoutRaw(rows, 1);
    return 0;
}
