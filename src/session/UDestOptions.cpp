/*
 * Holds a destination's fields in write order, with each field's date format and null text, and
 * hands out the writer of the conversion. Process-wide side factories sit in file-scope pointers:
 * SetSideFactories sets them and the two getters read them. PrepareConvert re-reads the structure
 * before configuring the writer, and FreeWriters only forgets the writer pointer, because the
 * concrete model owns the writers.
 */
#include "session/UDestOptions.h"

#include "db/UDBObjectFactory.h"
#include "engine/UTableStruct.h"
#include "platform/uni/UUniConnection.h"

namespace zandolin {

namespace {

// Null until SetSideFactories is called, and shared by every destination model.
TDBObjectFactory* DestSideFactory = nullptr;
TDBConvertObjectFactory* DestSideConvertFactory = nullptr;

} // namespace

TDestOptions::TDestOptions(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory)
    : Factory(factory), ConvertFactory(convertFactory),
      DateFormatMatcher(std::make_unique<TDateFormatMatcher>()) {}

TDestOptions::~TDestOptions() = default;

void TDestOptions::SetSideFactories(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory) {
    DestSideFactory = factory;
    DestSideConvertFactory = convertFactory;
}

TDBObjectFactory* TDestOptions::SideFactory() {
    return DestSideFactory;
}

TDBConvertObjectFactory* TDestOptions::SideConvertFactory() {
    return DestSideConvertFactory;
}

// The connection is checked as well as the factory, so a model bound to no database gives an empty
// name instead of failing.
std::string TDestOptions::GetDatabaseName() const {
    if (!Factory || !Factory->GetConnection())
        return {};
    return Factory->GetConnection()->Database();
}

// Whole texts are compared, so the same fields in another order differ. FlaggedFields and the
// N-to-1 flags are not compared.
bool TDestOptions::IsSame(const TDataConvertModel& other) const {
    const auto* same = dynamic_cast<const TDestOptions*>(&other);
    return same && DestFieldNames.Text() == same->DestFieldNames.Text() &&
           DateFormats.Text() == same->DateFormats.Text() && NullValues.Text() == same->NullValues.Text();
}

void TDestOptions::FreeWriters() {
    DataWriter = nullptr;
}

// Refresh must run first so the writer is configured against the current structure.
void TDestOptions::PrepareConvert() {
    Refresh();
    ConfigDataWriter();
}

void TDestOptions::AddDestItem(const TDestItemInfo& info) {
    AddItem(info, false);
}

void TDestOptions::AddDestItemFromFile(const TDestItemInfo& info) {
    AddItem(info, true);
}

// The name is always added, even when empty, so position i stays aligned with source column i.
// Formats and null texts are keyed by field name, so two fields with the same name read the same
// entry.
void TDestOptions::AddItem(const TDestItemInfo& info, bool anyDateField) {
    DestFieldNames.Add(info.FieldName);
    const bool takesDates = anyDateField || DateFormatMatcher->AcceptsColumn(info.FieldName);
    if (!info.FieldName.empty() && takesDates && !info.DateFormat.empty())
        DateFormats.SetValue(info.FieldName, info.DateFormat);
    if (!info.NullValue.empty())
        NullValues.SetValue(info.FieldName, info.NullValue);
    if (info.Flag)
        FlaggedFields.Add(info.FieldName);
}

// The N-to-1 and first/last flags are left as they are.
void TDestOptions::ClearDestItems() {
    DestFieldNames.Clear();
    DateFormats.Clear();
    NullValues.Clear();
    FlaggedFields.Clear();
}

} // namespace zandolin
