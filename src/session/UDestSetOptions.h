#pragma once
// The destination side of a session: the one destination options model through which every item
// is written, and how it is pointed at the destination item of a pair.

#include "session/UDataConvertModel.h"
#include "session/UDestSetContainOptions.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TConvertSessionObjectFactory;
class TDestOptions;

class TDestSetOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TDestSetOptions)
public:
    ~TDestSetOptions() override;

    virtual void ApplyItem(const TReferableItems& item) = 0;
    virtual std::string GetDescription() const = 0;

    const std::string& GetKind() const { return Kind; }
    TDestOptions& GetDestOptions() const { return *DestOptions; }

protected:
    // The destination options of the item kind come from the session object factory.
    TDestSetOptions(const TConvertSessionObjectFactory& factory, std::string_view kind);

    std::string Kind;
    std::unique_ptr<TDestOptions> DestOptions;
};

} // namespace zandolin
