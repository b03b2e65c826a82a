#pragma once
// The destination column of a batch of tables: the destination table of each pair, created (from
// the source table, or from a query's columns) when it does not exist yet, and the field map of
// each source table. A table created during a run gets a field map of all its columns, so saving
// the session afterwards records how the new tables were filled.

#include "base/UStringList.h"
#include "session/UFieldsMapStringTranslator.h"
#include "session/UItemMapDestColumnOptions.h"
#include "session/UNewDestTable.h"

namespace zandolin {

class TDBObjectFactory;

class TTableItemMapDestColumnOptions : public TItemMapDestColumnOptions {
    ZANDOLIN_CLASS(TTableItemMapDestColumnOptions)
public:
    // The target side's factory creates the tables, the source side's dictionary describes the
    // source tables (both not owned).
    explicit TTableItemMapDestColumnOptions(TDBObjectFactory* destFactory = DefaultDestFactory(),
                                            TDBObjectFactory* sourceFactory = DefaultSourceFactory());
    ~TTableItemMapDestColumnOptions() override;

    // "TableMaps" (every pair) and "FieldsMaps" (the field map of each source table).
    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    // The included pairs of "TableMaps" replace the pairs when the key is present; raises
    // EItemMapError when it cannot be read. Then "FieldsMaps".
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    // The field maps equal line by line.
    bool IsSame(const TDataConvertModel& other) const override;

    // A new table gets a field map of all its columns; an existing one is filled as its stored
    // field map says (a malformed map raises), or without one by column names.
    void AfterSelect(std::string_view sourceName) override;
    // Creates the table when the destination schema does not have it; returns the created name.
    std::string PrepareDestItem(std::string_view name) override;
    // The indexes of a table that this pair created, once its rows are in.
    void CreateIndexes() override;
    std::string GetDestName(int index) const override;

    bool GetIsNewTable() const { return IsNewTable; }

    TStringList FieldsMaps; // source table=field map text

private:
    static TDBObjectFactory* DefaultDestFactory();
    static TDBObjectFactory* DefaultSourceFactory();
    void BindTranslator();
    void MapByName(std::string_view sourceName);

    bool IsNewTable = false;
    // Without a field map, columns whose names find no field may go by position (asked for on purpose).
    bool PairsByPosition = false;
    TNewDestTable NewTable;
    TFieldsMapStringTranslator Translator;
};

} // namespace zandolin
