/*
 * Counts a map's pairs as the items of its source set; without a source set there are no pairs.
 */
#include "session/UItemMapOptions.h"

#include "session/USourceSetOptions.h"

namespace zandolin {

int TItemMapOptions::GetItemCount() const {
    return SourceSet ? SourceSet->GetItemCount() : 0;
}

} // namespace zandolin
