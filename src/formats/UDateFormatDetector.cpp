/*
 * Finds which layout a date or time text has by matching it against a fixed, ordered table of
 * regular expressions, and can split a text into the groups of a given layout. The patterns are
 * compiled once per process and shared read-only by all detectors. Each detector owns the match
 * data and the scratch strings that every match writes into. Detect trims and unquotes the value,
 * returns the name of the first table row that matches, then tries the spreadsheet-number layouts
 * on the untouched value, and otherwise gives CannotDetect.
 */
#include "formats/UDateFormatDetector.h"

#include "base/UStrUtil.h"

// clang-format off
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
// clang-format on

#include <algorithm>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace zandolin {
namespace {

// Tried in this order; the first match wins, so the month-first forms come before the day-first ones.
// Literal letters (T, Z, GMT, UTC, ISODATE) match in any case.
constexpr TDateLayout LayoutTable[] = {
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/([^\d\s\-\\]*)/(\d{4}):(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re",
     "dd/mon/yyyy:hh24:mi:ss TZR"},
    {R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])([^\d\s]*)$)re",
     "mon dd yyyy hh:miAM"},
    {R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})$)re", "mm/dd/yyyy"},
    {R"re(^(\d{4})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)re", "yyyy.mm.dd"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})$)re", "dd/mm/yyyy"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})$)re", "dd.mm.yyyy"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{4})$)re", "dd-mm-yyyy"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)re", "dd mon yyyy"},
    {R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{4})$)re", "mon dd, yyyy"},
    {R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re", "hh24:mi:ss"},
    {R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})([^\d\s]*)$)re",
     "mon dd yyyy hh:mi:ss:fffAM"},
    {R"re(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{4})$)re", "mm-dd-yyyy"},
    {R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)re", "yyyy/mm/dd"},
    {R"re(^(19|20)(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)re", "yyyymmdd"},
    {R"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])(2[0-4]|1[0-9]|0?[0-9])([0-5]?[0-9])(0?[0-9]|[1-5][0-9])$)re",
     "yyyymmddhh24miss"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)re",
     "dd mon yyyy hh24:mi:ss:fff"},
    {R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9]):(\d{3})$)re", "hh24:mi:ss:fff"},
    {R"re(^(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re", "hh24:mi:ss AM"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "yyyy-mm-dd hh24:mi:ss"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re",
     "yyyy-mm-dd hh24:mi"},
    {R"re(^(\d{4})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "yyyymmdd hh24:mi:ss"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d)$)re",
     "yyyy-mm-dd hh24:mi:ss.f"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{2})$)re",
     "yyyy-mm-dd hh24:mi:ss.ff"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re",
     "yyyy-mm-dd hh24:mi:ss.fff"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re",
     "yyyy-mm-ddThh24:mi:ss.fff"},
    {R"re(^(\d{4}).(1[0-2]|0?[0-9]).([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})$)re",
     "yyyy.mm.dd hh24:mi:ss.fff"},
    {R"re(^(\d{4})\s+(1[0-2]|0?[0-9])\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "yyyy mm dd hh24:mi:ss"},
    {R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})$)re", "mm/dd/yy"},
    {R"re(^(\d{2})\.(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])$)re", "yy.mm.dd"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{2})$)re", "dd/mm/yy"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{2})$)re", "dd.mm.yy"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-(1[0-2]|0?[0-9])-(\d{2})$)re", "dd-mm-yy"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{2})$)re", "dd mon yy"},
    {R"re(^([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9]),\s+(\d{2})$)re", "mon dd, yy"},
    {R"re(^(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(\d{2})$)re", "mm-dd-yy"},
    {R"re(^(\d{2})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])$)re", "yy/mm/dd"},
    {R"re(^(\d{2})(1[0-2]|0[0-9])([1|2][0-9]|3[0-1]|0[0-9])$)re", "yymmdd"},
    {R"re(^(\d{4})(1[0-2]|0[0-9])$)re", "yyyymm"},
    {R"re(^(\d{4})-(1[0-2]|0[0-9])$)re", "yyyy-mm"},
    {R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re",
     "mm/dd/yy hh:mi:ss AM"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])$)re", "yyyy-mm-dd"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "dd/mm/yyyy hh24:mi:ss"},
    {R"re(^(1[0-2]|0?[0-9])\.([1|2][0-9]|3[0-1]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])$)re",
     "mm.dd.yyyy hh24.mi.ss"},
    {R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re",
     "yyyy/mm/dd hh24:mi"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re",
     "dd/mm/yyyy hh24:mi"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])-([^\d\s\-\\]*)-(\d{2})$)re", "dd-mon-yy"},
    {R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "yyyy/mm/dd AM hh:mi:ss"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s]*)\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "yyyy-mm-dd AM hh:mi:ss"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])-(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])\.(0?[0-9]|[1-5][0-9])\.(\d{6})$)re",
     "yyyy-mm-dd-hh24.mi.ss.ffffff"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)re",
     "yyyy-mm-dd hh24:mi:ss.ffffff"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})$)re",
     "yyyy-mm-dd hh24:mi:ss.fffffff"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{9})$)re",
     "yyyy-mm-dd hh24:mi:ss.fffffffff"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{7})\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re",
     "yyyy-mm-dd hh24:mi:ss.fffffff TZR"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re",
     "yyyy-mm-dd hh24:mi:ss.ffffffTZR"},
    {R"re(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})$)re", "dy, dd mon yyyy"},
    {R"re(^\w{3},\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+([^\d\s\-\\]*)\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re",
     "dy, dd mon yyyy hh24:mi:ss TZR"},
    {R"re(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(GMT)[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re",
     "dy mon dd yyyy hh24:mi:ss GMTTZR"},
    {R"re(^\w{3}\s+([^\d\s\-\\]*)\s+([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?\s+(\d{4})$)re",
     "dy mon dd hh24:mi:ss TZR yyyy"},
    {R"re(^ISODATE)re", "ISODate"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re",
     "yyyy-mm-dd hh24:mi:ssTZR"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)re",
     "yyyy-mm-dd hh24:mi:ssZ"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])Z$)re",
     "yyyy-mm-ddThh24:mi:ssZ"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})Z$)re",
     "yyyy-mm-ddThh24:mi:ss.fffZ"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})Z$)re",
     "yyyy-mm-ddThh24:mi:ss.ffffffZ"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{6})$)re",
     "yyyy-mm-ddThh24:mi:ss.ffffff"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "yyyy-mm-ddThh24:mi:ss"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re",
     "yyyy-mm-ddThh24:mi:ssTZR"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])T(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\.(\d{3})[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re",
     "yyyy-mm-ddThh24:mi:ss.fffTZR"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.$)re", "dd.mm.yyyy."},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\.\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "dd.mm.yyyy. hh24:mi:ss"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])\.(1[0-2]|0?[0-9])\.(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "dd.mm.yyyy hh24:mi:ss"},
    {R"re(^(\d{4})/(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "yyyy/mm/dd hh24:mi:ss"},
    {R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "mm/dd/yy hh24:mi:ss"},
    {R"re(^(\d{2})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])$)re",
     "dd-mm-yy hh24:mi"},
    {R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re",
     "mm/dd/yyyy hh:mi:ss AM"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+([^\d\s]*)$)re",
     "dd/mm/yyyy hh:mi:ss AM"},
    {R"re(^(1[0-2]|0?[0-9])/([1|2][0-9]|3[0-1]|0?[0-9])/(\d{2})\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9])\s+([^\d\s]*)$)re",
     "mm/dd/yy hh:mi AM"},
    {R"re(^([1|2][0-9]|3[0-1]|0?[0-9])/(1[0-2]|0?[0-9])/(\d{4})\s+(2[0-4]|1[0-9]|0?[0-9])\.([0-5]?[0-9])$)re",
     "dd/mm/yyyy hh24.mi"},
    {R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])_(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "yyyy_mm_dd_hh24:mi:ss"},
    {R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "yyyy_mm_dd hh24:mi:ss"},
    {R"re(^(\d{4})_(1[0-2]|0?[0-9])_([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9])_([0-5]?[0-9])_(0?[0-9]|[1-5][0-9])$)re",
     "yyyy_mm_dd hh24_mi_ss"},
    {R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])$)re", "yyyy:mm:dd"},
    {R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])$)re",
     "yyyy:mm:dd hh24:mi:ss"},
    {R"re(^(\d{4}):(1[0-2]|0?[0-9]):([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])[+|-]?(2[0-4]|1[0-9]|0?[0-9]):?([0-5]?[0-9])?$)re",
     "yyyy:mm:dd hh24:mi:ssTZR"},
    {R"re(^(\d{4})-(1[0-2]|0?[0-9])-([1|2][0-9]|3[0-1]|0?[0-9])\s+(2[0-4]|1[0-9]|0?[0-9]):([0-5]?[0-9]):(0?[0-9]|[1-5][0-9])\s+(UTC)$)re",
     "yyyy-mm-dd hh24:mi:ss UTC"},
    {R"re(^0\.(\d*)$)re", "Excel Time"},
    {R"re(^(\d{1,5})$)re", "Excel Date"},
    {R"re(^(\d{1,5})\.(\d*)$)re", "Excel DateTime"},
};

// Tried against the value as given when nothing else matched.
constexpr std::string_view SpreadsheetFallbacks[] = {"Excel DateTime", "Excel Date", "Excel Time"};

// Compiled once for the process: the patterns never change and compiled code is read-only.
class TCompiledLayouts {
public:
    // Compiles every pattern in table order, so FCodes[i] belongs to LayoutTable[i], and one index
    // serves both.
    TCompiledLayouts() {
        for (const TDateLayout& layout : LayoutTable)
            FCodes.push_back(Compile(layout.Pattern));
    }
    // Runs at program exit, since the only instance is the function-local static in
    // CompiledLayouts.
    ~TCompiledLayouts() {
        for (pcre2_code* code : FCodes)
            pcre2_code_free(code);
    }
    // There is no bounds check: index must be below the number of layouts.
    const pcre2_code* Code(std::size_t index) const { return FCodes[index]; }

private:
    // Static, as it needs no instance; the returned code is kept in FCodes and freed by the
    // destructor.
    static pcre2_code* Compile(std::string_view pattern) {
        // Trailing newlines must not slip through "$"; invalid UTF-8 simply does not match.
        const uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_CASELESS | PCRE2_DOLLAR_ENDONLY;
        int error = 0;
        PCRE2_SIZE offset = 0;
        // pattern.size() is passed as the length, so the view need not be NUL-terminated; without
        // a compile context, the default character tables are used.
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                         options, &error, &offset, nullptr);
        // One pattern that does not compile fails the whole table, so no detector can be built.
        if (!code)
            throw std::logic_error("date layout pattern does not compile: " + std::string(pattern));
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE); // without JIT support matching is only slower
        return code;
    }

    // One compiled code per table row, in the same order; only the destructor frees them.
    std::vector<pcre2_code*> FCodes;
};

// A function-local static is built on the first call in a thread-safe way, and if its constructor
// throws, the next call tries to build it again.
const TCompiledLayouts& CompiledLayouts() {
    static const TCompiledLayouts compiled;
    return compiled;
}

// Removes one level of enclosing quotes (a doubled quote inside stands for one). Text that is not
// enclosed, or that goes on after the closing quote, is not changed and gives false.
bool Dequote(std::string_view text, char quote, std::string& out) {
    // The text needs at least an opening and a closing quote; a lone quote character is not
    // enclosed.
    if (text.size() < 2 || text.front() != quote)
        return false;
    // out is cleared even when the result turns out false, so callers use it only after true.
    out.clear();
    // Starts after the opening quote and copies every other character as it is.
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] != quote) {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == quote) {
            // Example: "a""b" gives a"b; the pair is consumed, so its second quote is not taken as
            // the closing one.
            out += quote;
            ++i;
        } else {
            // The first single quote closes the text, and the result is true only when that quote
            // is the last character, so "ab"c gives false.
            return i + 1 == text.size();
        }
    }
    // The text ran out with no closing quote, as in "ab.
    return false;
}

} // namespace

// MaxGroups + 1 ovector pairs: pair 0 holds the whole match and one pair follows for each group.
// pcre2_match returns 0 when the pairs run out, and Matches counts that as no match.
TDateFormatDetector::TDateFormatDetector()
    : FMatchData(pcre2_match_data_create(TDateGroups::MaxGroups + 1, nullptr)) {
    // Forces the shared patterns to compile now, so a pattern that does not compile fails
    // construction rather than the first Detect, and the first call pays no compile cost.
    CompiledLayouts();
    // pcre2_match_data_create gives null when it cannot allocate.
    if (!FMatchData)
        throw std::bad_alloc();
}

TDateFormatDetector::~TDateFormatDetector() {
    // Each detector frees only its own match data; the compiled patterns stay for the other
    // detectors.
    pcre2_match_data_free(FMatchData);
}

// A view of the static table, in detection order, that stays valid for the whole program.
std::span<const TDateLayout> TDateFormatDetector::Layouts() {
    return LayoutTable;
}

// A linear, exact and case-sensitive comparison of names; -1 when no layout has the name.
int TDateFormatDetector::IndexOfLayout(std::string_view name) {
    for (std::size_t i = 0; i < std::size(LayoutTable); ++i)
        if (LayoutTable[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

std::string_view TDateFormatDetector::Detect(std::string_view value) {
    // prepared may point into FPrepared, so it stays valid only until the next Prepare on this
    // detector.
    const std::string_view prepared = Prepare(value);
    // Example: "05/06/2020" matches "mm/dd/yyyy" before "dd/mm/yyyy" is reached, while
    // "31/12/2020" fails the month group there and goes on to "dd/mm/yyyy".
    for (std::size_t i = 0; i < std::size(LayoutTable); ++i)
        if (Matches(i, prepared))
            return LayoutTable[i].Name;
    // A second pass over the value as given, untrimmed and still quoted, in the order DateTime,
    // Date, Time. Each of these names is in LayoutTable, so IndexOfLayout never gives -1 here.
    for (std::string_view name : SpreadsheetFallbacks)
        if (Matches(IndexOfLayout(name), value))
            return name;
    return CannotDetect;
}

// Trims first, then strips double quotes, then single quotes: "'1/2/2020'" ends as 1/2/2020, but
// '"1/2/2020"' keeps its double quotes, since they sit inside the single ones. Spaces inside the
// quotes are not trimmed.
std::string_view TDateFormatDetector::Prepare(std::string_view value) {
    std::string_view prepared = TrimView(value);
    if (Dequote(prepared, '"', FPrepared))
        prepared = FPrepared;
    // FScratch is needed because prepared may already view FPrepared, and Dequote clears its
    // output before it reads its input; the swap then moves the result into FPrepared without a
    // copy.
    if (Dequote(prepared, '\'', FScratch)) {
        FPrepared.swap(FScratch);
        prepared = FPrepared;
    }
    // The view points into value or into FPrepared, never into FScratch, since the swap moved the
    // single-quote result.
    return prepared;
}

// Only tests for a match; FMatchData keeps the offsets of the last successful match for Match to
// read.
bool TDateFormatDetector::Matches(std::size_t index, std::string_view text) {
    // A default-constructed string_view has a null data pointer, and an empty literal takes its
    // place, so the subject pointer is never null.
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data() ? text.data() : "");
    // With options 0 and offset 0 the whole text is searched from its start, and the patterns' own
    // anchors decide how much of it must match.
    return pcre2_match(CompiledLayouts().Code(index), subject, text.size(), 0, 0, FMatchData, nullptr) > 0;
}

bool TDateFormatDetector::Match(std::size_t index, std::string_view text, TDateGroups& groups) {
    // A failed test leaves groups untouched.
    if (!Matches(index, text))
        return false;
    // The offsets come from FMatchData as the Matches call just above filled it, so no other match
    // may run in between.
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(FMatchData);
    uint32_t captures = 0;
    // The pattern's own group count decides how many groups are copied, capped at MaxGroups.
    pcre2_pattern_info(CompiledLayouts().Code(index), PCRE2_INFO_CAPTURECOUNT, &captures);
    groups.Count = std::min<std::size_t>(captures, TDateGroups::MaxGroups);
    // Groups are stored from index 1, like the ovector pairs, and Group[0] is not written.
    // Example: "2021-03-04" with "yyyy-mm-dd" gives Count 3 and the groups 2021, 03 and 04.
    for (std::size_t i = 1; i <= groups.Count; ++i) {
        // An optional group that took no part, such as the minutes after a time-zone hour, is
        // PCRE2_UNSET and becomes an empty view.
        const PCRE2_SIZE start = ovector[2 * i];
        // The views point into text, so they are valid only while the caller's text lives.
        groups.Group[i] =
            start == PCRE2_UNSET ? std::string_view() : text.substr(start, ovector[2 * i + 1] - start);
    }
    return true;
}

} // namespace zandolin
