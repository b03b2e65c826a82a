/*
 * Builds the destination side of a session: it keeps the item kind and owns the factory's
 * destination options for that kind.
 */
#include "session/UDestSetOptions.h"

#include "session/UConvertSessionObjectFactory.h"
#include "session/UDestOptions.h"

namespace zandolin {

TDestSetOptions::TDestSetOptions(const TConvertSessionObjectFactory& factory, std::string_view kind)
    : Kind(kind), DestOptions(factory.NewDestOptions(kind)) {}

// The destructor is defined here, where TDestOptions is a complete type, so the unique_ptr can
// destroy it.
TDestSetOptions::~TDestSetOptions() = default;

} // namespace zandolin
