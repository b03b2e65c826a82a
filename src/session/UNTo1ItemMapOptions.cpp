/*
 * Selects each source item of an n-to-1 run and flags its place on the shared destination options;
 * with 3 items, index 0 is first and index 2 is last.
 */
#include "session/UNTo1ItemMapOptions.h"

#include "session/UDestOptions.h"
#include "session/UDestSetOptions.h"
#include "session/USourceSetOptions.h"

namespace zandolin {

void TNTo1ItemMapOptions::SelectItem(int index) {
    SourceSet->SelectItem(index);
    TDestOptions& destOptions = DestSet->GetDestOptions();
    destOptions.IsNTo1 = true;
    destOptions.IsFirstItem = index == 0;
    destOptions.IsLastItem = GetItemCount() == index + 1;
    if (destOptions.IsFirstItem)
        PrepareDest();
}

} // namespace zandolin
