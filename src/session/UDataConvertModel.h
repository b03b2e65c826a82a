#pragma once
// Base of every option model of a session: a model saves its keys into one section of the session
// file and reads them back. Also the escaping that keeps multi-line values on one line.

#include "base/UObject.h"

#include <string>
#include <string_view>

namespace zandolin {

class TDataConvertModel : public TObject {
    ZANDOLIN_CLASS(TDataConvertModel)
public:
    // Writes the model's keys into the section. Failures to write raise to the caller.
    virtual void SaveToFile(std::string_view fileName, std::string_view section) const = 0;
    // Reads the keys back; keys absent from the file take the model's defaults.
    virtual void LoadFromFile(std::string_view fileName, std::string_view section) = 0;
    // True when every stored value equals the other model's (texts compared with case).
    virtual bool IsSame(const TDataConvertModel& other) const = 0;
    // Models that depend on the database re-read their structure here.
    virtual void Refresh() {}
    // A readable description, logged before a pair is converted.
    virtual std::string GetDesc() const;
};

// Settings files keep one value per line, so line breaks travel as "{<br>}". Every line break
// ("\r\n", and a lone "\n" or "\r" as Linux editors write them) becomes one marker.
std::string EncodeLineBreaks(std::string_view text);
// Each "{<br>}" back to "\r\n".
std::string DecodeLineBreaks(std::string_view text);

} // namespace zandolin
