#pragma once
// One conversion, completely: its kind, source and destination sets, the map between them, the
// rows it takes and the errors it tolerates, as six option models stored in one session file, and
// the convert item that the executor runs for each pair.

#include "session/UTaskSession.h"

#include <memory>
#include <string>
#include <vector>

namespace zandolin {

class TConvertItem;
class TConvertMiscOptions;
class TConvertRowsSelectOptions;
class TConvertSessionObjectFactory;
class TConvertTypeOptions;
class TDataConvertModel;
class TDestSetOptions;
class TItemMapOptions;
class TSourceSetOptions;
struct TSourceTable;

class TConvertSession : public TTaskSession {
    ZANDOLIN_CLASS(TConvertSession)
public:
    // The sets and the map of the type come from the factory (not owned), which outlives the session.
    TConvertSession(std::unique_ptr<TConvertTypeOptions> typeOptions,
                    const TConvertSessionObjectFactory& factory);
    ~TConvertSession() override;

    // Each model's keys in model order, then a missing kind taken from the file's extension.
    void Load(std::string_view fileName) override;
    // Model by model; stops at the first difference.
    bool IsSame(const TTaskSession& other) const override;
    void SaveModels(std::string_view fileName) override;
    // No file, and no destination or no pairs.
    bool IsBlank() const override;
    // A new session of the same kind, without values.
    std::unique_ptr<TTaskSession> NewEmptyCopy() const override;
    // "From : " + source description + "\r\n" + "To : " + destination description.
    std::string GetDescription() const override;

    int GetItemCount() const;
    // Points the convert item at the pair of the index; used by the executor before each pair.
    void ConfigOne(int index);
    void AfterConvertOne(int index);
    // The load type of the destination table, or of every table of a batch; empty for other kinds.
    std::string GetLoadType() const;
    // The source table of each item, by item index, for a batch of tables read ahead; empty for other
    // kinds and for a refresh.
    std::vector<TSourceTable> GetSourceTables() const;

    const std::vector<std::unique_ptr<TDataConvertModel>>& GetModels() const { return Models; }
    TConvertTypeOptions& GetTypeOptions() const { return *TypeOptions; }
    TSourceSetOptions& GetSourceSetOptions() const { return *SourceSetOptions; }
    TDestSetOptions& GetDestSetOptions() const { return *DestSetOptions; }
    TItemMapOptions& GetItemMapOptions() const { return *ItemMapOptions; }
    TConvertRowsSelectOptions& GetRowsSelectOptions() const { return *RowsSelectOptions; }
    TConvertMiscOptions& GetMiscOptions() const { return *MiscOptions; }
    TConvertItem& GetItem() const { return *Item; }
    const TConvertSessionObjectFactory& GetFactory() const { return Factory; }

private:
    const TConvertSessionObjectFactory& Factory;
    // Owns the six models in file order; the typed pointers below point into it.
    std::vector<std::unique_ptr<TDataConvertModel>> Models;
    TConvertTypeOptions* TypeOptions;
    TSourceSetOptions* SourceSetOptions;
    TDestSetOptions* DestSetOptions;
    TItemMapOptions* ItemMapOptions;
    TConvertRowsSelectOptions* RowsSelectOptions;
    TConvertMiscOptions* MiscOptions;
    std::unique_ptr<TConvertItem> Item;
};

} // namespace zandolin
