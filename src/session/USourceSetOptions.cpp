/*
 * Builds the one source options model of the given kind through the session factory, and the
 * member owns it.
 */
#include "session/USourceSetOptions.h"

#include "session/UConvertSessionObjectFactory.h"
#include "session/USourceOptions.h"

namespace zandolin {

TSourceSetOptions::TSourceSetOptions(const TConvertSessionObjectFactory& factory, std::string_view kind)
    : Kind(kind), SourceOptions(factory.NewSourceOptions(kind)) {}

TSourceSetOptions::~TSourceSetOptions() = default;

} // namespace zandolin
