#pragma once
// Pairs the items of a session's source set with those of its destination set and prepares each
// pair before it is converted.

#include "session/UDataConvertModel.h"

#include <string>

namespace zandolin {

class TDestSetOptions;
class TSourceSetOptions;

class TItemMapOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TItemMapOptions)
public:
    // The sets belong to the session.
    virtual void SetSourceSet(TSourceSetOptions* set) { SourceSet = set; }
    virtual void SetDestSet(TDestSetOptions* set) { DestSet = set; }
    // The number of pairs of a run.
    virtual int GetItemCount() const;
    // The name of the pair of the index (its source), for messages; empty when the map has none.
    virtual std::string GetItemName(int index) const {
        (void)index;
        return {};
    }
    // Points both sets at the pair of the index.
    virtual void SelectItem(int index) = 0;
    // Called after the pair of the index has been converted.
    virtual void AfterConvertOne(int index) { (void)index; }

    TSourceSetOptions* GetSourceSet() const { return SourceSet; }
    TDestSetOptions* GetDestSet() const { return DestSet; }

protected:
    TSourceSetOptions* SourceSet = nullptr; // not owned
    TDestSetOptions* DestSet = nullptr;     // not owned
};

} // namespace zandolin
