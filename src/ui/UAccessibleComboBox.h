#pragma once
// Drop-down lists that a screen reader can use on its own.

class QComboBox;

namespace zandolin {

// A screen reader selects an item of the closed list (the list's selection, not the box's current
// item): the box takes the item, as choosing it with the mouse or the keys would.
void TakeItemsSelectedWhileClosed(QComboBox* combo);

} // namespace zandolin
