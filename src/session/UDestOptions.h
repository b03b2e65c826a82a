#pragma once
// Where the rows of one conversion item go. A destination model keeps the destination fields in
// write order (position i receives selected source column i) with each field's date format and
// null text, reads the destination's structure and hands out the writer of the conversion.

#include "base/UStringList.h"
#include "session/UDataConvertModel.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TDataWriter;
class TDateFormatMatcher;
class TDBConvertObjectFactory;
class TDBObjectFactory;

// One destination field's settings.
struct TDestItemInfo {
    std::string FieldName;
    std::string DateFormat; // a layout, or "auto detect"
    std::string NullValue;  // the source text that stands for NULL in this field
    bool Flag = false;      // carried for the field-map text only
};

class TDestOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TDestOptions)
public:
    ~TDestOptions() override;

    // The target side's factories (not owned) that a model made by name binds to; the application
    // object sets them once its factories exist.
    static void SetSideFactories(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory);
    static TDBObjectFactory* SideFactory();
    static TDBConvertObjectFactory* SideConvertFactory();

    // The destination fields, date formats and null texts, each compared as a whole.
    bool IsSame(const TDataConvertModel& other) const override;

    virtual void CreateWriters() = 0;
    virtual void FreeWriters();
    virtual void ConfigDataWriter() = 0;
    // False when the item only creates its destination and moves no rows.
    virtual bool LoadsData() const { return true; }
    virtual std::string GetDestDesc() const = 0;
    virtual std::string GetItemName() const = 0;
    // One destination item per field of the destination.
    virtual void InitDestItems() = 0;

    // The name of the database written to (a SQLite file's path); empty without a connection.
    std::string GetDatabaseName() const;

    // The structure read again, then the writer configured for it.
    void PrepareConvert();
    TDataWriter* GetDataWriter() const { return DataWriter; }

    // The date format is kept only for a field the matcher knows to take dates.
    void AddDestItem(const TDestItemInfo& info);
    // A date format read from a session file is kept for any field.
    void AddDestItemFromFile(const TDestItemInfo& info);
    void ClearDestItems();
    int GetDestItemCount() const { return DestFieldNames.Count(); }
    // Empty for a field that has none.
    std::string GetFieldName(int index) const { return DestFieldNames[index]; }
    std::string GetDateFormat(int index) const { return DateFormats.Values(GetFieldName(index)); }
    std::string GetNullValue(int index) const { return NullValues.Values(GetFieldName(index)); }

    TDateFormatMatcher& GetDateFormatMatcher() const { return *DateFormatMatcher; }

    TStringList DestFieldNames;
    TStringList DateFormats; // field name=date format
    TStringList NullValues;  // field name=null text
    TStringList FlaggedFields;
    // Set by the item map of a set that loads several sources into this one table.
    bool IsNTo1 = false;
    bool IsFirstItem = false;
    bool IsLastItem = false;
    TDBObjectFactory* GetDBFactory() const { return Factory; }

protected:
    TDestOptions(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory);

    void AddItem(const TDestItemInfo& info, bool anyDateField);

    TDBObjectFactory* Factory;               // not owned
    TDBConvertObjectFactory* ConvertFactory; // not owned
    TDataWriter* DataWriter = nullptr;       // one of the writers the concrete model owns
    std::unique_ptr<TDateFormatMatcher> DateFormatMatcher;
};

} // namespace zandolin
