#pragma once
// Where the rows of one conversion item come from. A source model saves its column selection into
// the session file, reads the source's column names and a sample of rows, and configures the reader
// that the conversion reads through: exactly the selected columns, in the selected order.
//
// Columns holds zero-based indexes into OriginColumns as texts; SelectedColumnNames runs parallel
// to it. The raw reader and the table structure are created by the concrete models, which know the
// source side's factories.

#include "base/UStringList.h"
#include "engine/UFilterDataReader.h"
#include "formats/UDateFormatParser.h"
#include "session/UDataConvertModel.h"

#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TDataReader;
class TDBConvertObjectFactory;
class TDBReader;
class TDBObjectFactory;
class TSourcePrefetcher;
class TTableStruct;

class TSourceOptions : public TDataConvertModel {
    ZANDOLIN_CLASS(TSourceOptions)
public:
    // Rows a sample holds at most.
    static constexpr int SampleRowCount = 10;

    ~TSourceOptions() override;

    // The source side's factories (not owned) that a model made by name binds to; the application
    // object sets them once its factories exist.
    static void SetSideFactories(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory);
    static TDBObjectFactory* SideFactory();
    static TDBConvertObjectFactory* SideConvertFactory();

    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    // The sample read: origin column names and up to SampleRowCount rows.
    void Refresh() override;
    // "DataConvertModel class " + class name, then "\r\n" + "Source:" + the source description.
    std::string GetDesc() const override;

    virtual std::unique_ptr<TTableStruct> CreateTableStruct();
    // The reader of the conversion: the raw reader, or a column wrapper over it (owned here, valid
    // until the next call).
    virtual TDataReader* GetDataReader();
    virtual std::unique_ptr<TDataReader> CreateDataReader() = 0;
    virtual void ConfigDataReader() = 0;
    virtual void ConfigSampleReader();
    virtual void FillTableStruct();
    virtual TStringList GetSelectedColumnNames() const;
    // The sample rows with the selected columns only, in output order (the order the conversion
    // reader yields them); a column without a source gives empty texts.
    TSampleRows GetSelectedSampleRows() const;
    // Empties the whole selection when one of its indexes lies outside the origin columns.
    virtual void CheckSelectedColumns();
    virtual bool CompareColumnsByName() const { return true; }
    virtual void BeforePrepare() {}
    virtual int IndexOfOriginColumn(std::string_view name) const;
    virtual void RefreshTableStruct();
    virtual std::string GetSourceDesc() const = 0;
    virtual std::string GetItemName() const = 0;
    virtual void SetItemName(std::string_view name) = 0;

    // Sample, selection check, all columns when none is selected, structure, reader.
    void PrepareConvert();
    void SelectAllColumns();
    void ClearColumnSelection();
    void AddSelectedColumn(int index, std::string_view name);
    bool IsColumnSelected(int index) const;
    int IndexOfSelectedColumn(int index) const;
    // Without an explicit mapping every column is converted.
    void ClearSelectionWhenNotMapped();
    bool IsAllColumnsSelected() const;

    int SelectedColumnCount() const { return Columns.Count(); }
    int OriginColumnCount() const { return OriginColumns.Count(); }
    TDataReader* GetRawReader() const { return DataReader.get(); }
    TDBObjectFactory* GetDBFactory() const { return Factory; }
    TTableStruct* GetTableStruct() const { return TableStruct.get(); }
    TPartColumnDataReaderAdapter& GetColumnAdapter() { return ColumnAdapter; }

    std::string SetType = "SetType1To1";
    std::string ItemName;
    std::string ItemTitle;
    bool MapColumns = false;
    TStringList Columns;
    TStringList SelectedColumnNames;
    TStringList OriginColumns;
    TSampleRows SampleRows;
    // Set by the executor of a batch that reads its tables ahead: the prefetcher that may hold the
    // sample of the item's table already (not owned), and the item's index in the run.
    TSourcePrefetcher* ReadAhead = nullptr;
    int ReadAheadIndex = 0;

protected:
    TSourceOptions(TDBObjectFactory* factory, TDBConvertObjectFactory* convertFactory);

    // Creates the structure and the reader; the concrete models call it at the end of their
    // construction, when the overrides are in place.
    void CreateParts();
    // The raw reader; raises when the model has no source database to read from.
    TDataReader& Reader() const;
    // The raw reader as the database reader that both database sources create.
    TDBReader& DBReader() const;
    // Names the selected columns again by position in the origin columns (-1 for a lost name).
    void RebuildColumnIndexes();
    void ClearSample();

    TDBObjectFactory* Factory;               // not owned
    TDBConvertObjectFactory* ConvertFactory; // not owned
    std::unique_ptr<TDataReader> DataReader;
    std::unique_ptr<TTableStruct> TableStruct;
    TPartColumnDataReaderAdapter ColumnAdapter;

private:
    bool TakeSampleReadAhead();
};

} // namespace zandolin
