#pragma once
// The source side of a session: the one source options model through which every item is read,
// how many items there are, and how that model is pointed at the item of an index.

#include "base/UStringList.h"
#include "session/UDataConvertModel.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TConvertSessionObjectFactory;
class TSourceOptions;

class TSourceSetOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TSourceSetOptions)
public:
    ~TSourceSetOptions() override;

    // Receives the names of the items that converted without failure at the end of a run.
    virtual void SetSucceeded(const TStringList& names) { (void)names; }
    virtual void SelectItem(int index) = 0;
    virtual int GetItemCount() const = 0;
    virtual std::string GetDescription() const = 0;

    const std::string& GetKind() const { return Kind; }
    TSourceOptions& GetSourceOptions() const { return *SourceOptions; }

protected:
    // The source options of the item kind come from the session object factory.
    TSourceSetOptions(const TConvertSessionObjectFactory& factory, std::string_view kind);

    std::string Kind;
    std::unique_ptr<TSourceOptions> SourceOptions;
};

} // namespace zandolin
