#pragma once
// Checks the split of a database's classes between its two registration units: each unit makes its
// own roles creatable and none of the other unit's, so every class is registered exactly once.
// The check runs in a fresh process of the test program: registrations made by other tests of the
// same program would hide a missing one.

#include "base/URttiUtil.h"
#include "db/UDBUtil.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <iostream>
#include <string>
#include <vector>

namespace zandolin::test {

struct TRegistrationUnit {
    void (*Register)();
    std::vector<std::string> Classes; // unit-qualified class names
};

inline std::vector<std::string> DBRoleClasses(std::string_view dbType, std::vector<std::string_view> roles) {
    std::vector<std::string> names;
    for (std::string_view role : roles)
        names.push_back(GetDBClassName(dbType, role));
    return names;
}

inline bool IsCreatable(const std::string& qualifiedName) {
    try {
        TRttiUtil::CreateObject(qualifiedName);
        return true;
    } catch (const EClassNotFound&) {
        return false;
    }
}

// The number of faults, each named on standard error.
inline int CountRegistrationFaults(const TRegistrationUnit& unit, const TRegistrationUnit& other) {
    unit.Register();
    int faults = 0;
    for (const std::string& name : unit.Classes)
        if (!IsCreatable(name)) {
            std::cerr << "not registered: " << name << "\n";
            ++faults;
        }
    for (const std::string& name : other.Classes)
        if (IsCreatable(name)) {
            std::cerr << "registered by the other unit too: " << name << "\n";
            ++faults;
        }
    return faults;
}

inline void ExpectRegistrationSplit(const TRegistrationUnit& dbUnit, const TRegistrationUnit& convertUnit) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(CountRegistrationFaults(dbUnit, convertUnit) == 0 ? 0 : 1),
                testing::ExitedWithCode(0), "")
        << "database unit";
    EXPECT_EXIT(std::exit(CountRegistrationFaults(convertUnit, dbUnit) == 0 ? 0 : 1),
                testing::ExitedWithCode(0), "")
        << "conversion unit";
}

} // namespace zandolin::test
