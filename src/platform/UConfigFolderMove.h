#pragma once
// Earlier versions kept their files in three folders under the config home: settings, session dumps
// and SSH known hosts in "Zandolin", the registry store in "Pellucor", the exception log in
// "zandolin". At start-up the first two are moved into the configuration folder ("zandolin").

#include "base/ULogger.h"

#include <vector>

namespace zandolin {

// Moves every entry of <config home>/Zandolin/ and <config home>/Pellucor/registry.ini into the
// configuration folder. A name already taken there is not overwritten: that entry stays where it is
// (a warning). A folder left empty is removed; "Zandolin" then becomes a link to the configuration
// folder, so file names that saved sessions and scripts hold (the wizard's log files) keep working.
// Returns a note per entry moved or left; none when there was nothing to move. A move that fails is
// a warning note naming the reason, never an exception: the program still starts.
std::vector<TLogNote> MoveEarlierConfigFiles();

} // namespace zandolin
