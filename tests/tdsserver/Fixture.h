#pragma once
// Loads a fixture file: a T-SQL script (see README.md) run by an internal session, in batches
// separated by lines that say GO.

#include "Catalog.h"

#include <filesystem>

namespace zandolin::tds {

// Throws std::runtime_error naming the file, the batch's first line and the error text.
void LoadFixture(ServerModel& server, const std::filesystem::path& file);

} // namespace zandolin::tds
