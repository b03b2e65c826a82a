/*
 * Checks StoredDefaultText, which turns a column's declared default into the text the server keeps
 * for that value. As the cases show, fixed-length binary is padded with zero bytes, fixed-length
 * character types are padded with blanks, and GUID literals are upper-cased. Time fractions are
 * cut to the scale, with trailing zeros dropped but one digit kept. A date without an offset gets
 * +00:00. Function calls and date forms it does not parse pass through unchanged.
 */
#include "plugins/mssql/UMsSqlStoredDefault.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

// A later row that takes the default must hold what a copied row of the same value holds.
TEST(MsSqlStoredDefaultTest, LiteralDefaultsAreWrittenAsACopiedValueIs) {
    // As the cases use them, the column facts give the type name, the length in bytes or
    // characters, and the fractional-seconds scale.
    const struct {
        TMsSqlColumnFacts Column;
        std::string_view Default, Stored;
    } cases[] = {
        {{"binary", 4, 0}, "(0x42FCD8)", "(0x42FCD800)"},
        {{"binary", 2, 0}, "((0x0102))", "((0x0102))"},
        {{"varbinary", 8, 0}, "(0x01)", "(0x01)"},
        {{"char", 5, 0}, "('ab')", "('ab   ')"},
        {{"nchar", 3, 0}, "(N'Ω')", "(N'Ω  ')"},
        {{"nchar", 3, 0}, "(N'')", "(N'   ')"},
        {{"varchar", 10, 0}, "(' x ')", "(' x ')"},
        {{"uniqueidentifier", 0, 0},
         "('6f9619ff-8b86-d011-b42d-00c04fc964ff')",
         "('6F9619FF-8B86-D011-B42D-00C04FC964FF')"},
        {{"uniqueidentifier", 0, 0}, "(newid())", "(newid())"},
        {{"time", 0, 5}, "('07:44:39.07000')", "('07:44:39.07')"},
        {{"time", 0, 7}, "('07:44:39')", "('07:44:39.0')"},
        {{"time", 0, 0}, "('07:44:39')", "('07:44:39')"},
        {{"datetime", 0, 3}, "('2020-01-02 03:04:05.000')", "('2020-01-02 03:04:05.0')"},
        {{"datetime", 0, 3}, "('2020-01-02')", "('2020-01-02 00:00:00.0')"},
        {{"datetime2", 0, 2}, "('2020-01-02T03:04:05.10')", "('2020-01-02 03:04:05.1')"},
        {{"smalldatetime", 0, 0}, "('2020-01-02 03:04:00')", "('2020-01-02 03:04:00')"},
        {{"datetimeoffset", 0, 4},
         "('2020-01-02 03:04:05.1200 -05:30')",
         "('2020-01-02 03:04:05.12 -05:30')"},
        {{"datetimeoffset", 0, 0}, "('2020-01-02 03:04:05')", "('2020-01-02 03:04:05 +00:00')"},
        {{"datetime", 0, 3}, "('Jan 2 2020')", "('Jan 2 2020')"}, // a form left to the server
        {{"datetime", 0, 3}, "(getdate())", "(getdate())"},
        {{"date", 0, 0}, "('2020-01-02')", "('2020-01-02')"},
        {{"int", 0, 0}, "((0))", "((0))"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoredDefaultText(c.Column, c.Default), c.Stored) << c.Column.DataType << " " << c.Default;
}

} // namespace
} // namespace zandolin
