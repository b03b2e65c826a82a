#pragma once
// The map of a session of one source and one destination: nothing to pair; it stores only whether
// columns may be paired by position. Before
// the pair runs it makes the destination ready for the source: a table that does not exist yet is
// created from the source (its indexes follow the rows), and without a field map in the session the
// columns are paired by name.

#include "session/UItemMapOptions.h"
#include "session/UNewDestTable.h"

namespace zandolin {

class TDBObjectFactory;
class TSourceOptions;
class TTableDestOptions;

class T1To1ItemMapOptions : public TItemMapOptions {
    ZANDOLIN_CLASS(T1To1ItemMapOptions)
public:
    // The target side's factory creates tables, the source side's dictionary describes source
    // tables (both not owned).
    explicit T1To1ItemMapOptions(TDBObjectFactory* destFactory = DefaultDestFactory(),
                                 TDBObjectFactory* sourceFactory = DefaultSourceFactory());

    void SaveToFile(std::string_view fileName, std::string_view section) const override;
    void LoadFromFile(std::string_view fileName, std::string_view section) override;
    bool IsSame(const TDataConvertModel& other) const override;
    void SelectItem(int index) override;
    // After the last pair: the indexes of a table that the run created.
    void AfterConvertOne(int index) override;

protected:
    // Raises the creation's error when a missing table cannot be created.
    void PrepareDest();

private:
    static TDBObjectFactory* DefaultDestFactory();
    static TDBObjectFactory* DefaultSourceFactory();
    void CreateDestTable(TSourceOptions& source, TTableDestOptions& dest);
    bool FindCreatedTable(TTableDestOptions& dest);
    bool PairWithResultColumns(const TSourceOptions& source, TTableDestOptions& dest);

    TNewDestTable NewTable;
    // Without a field map, columns whose names find no field may go by position (asked for on purpose).
    bool PairsByPosition = false;
};

} // namespace zandolin
