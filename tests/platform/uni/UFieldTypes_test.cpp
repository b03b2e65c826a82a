#include "platform/uni/UFieldTypes.h"

#include <gtest/gtest.h>

namespace zandolin {
namespace {

TEST(FieldTypes, NamesKeepTheirClassicPositionsAndReadBack) {
    // Stored files hold these names; their positions are those of the classic enumeration.
    EXPECT_EQ(FieldTypeName(ftString), "ftString");
    EXPECT_EQ(FieldTypeName(ftWideString), "ftWideString");
    EXPECT_EQ(static_cast<int>(ftWideString), 24);
    EXPECT_EQ(static_cast<int>(ftTimeStampOffset), 49);
    EXPECT_EQ(static_cast<int>(ftSingle), 51);
    for (int i = 0; i < FieldTypeCount; ++i) {
        auto type = static_cast<TFieldType>(i);
        EXPECT_EQ(FieldTypeFromName(FieldTypeName(type)), type) << i;
    }
    EXPECT_FALSE(FieldTypeFromName("ftNothing").has_value());
    EXPECT_FALSE(FieldTypeFromName("ftstring").has_value());
}

} // namespace
} // namespace zandolin
