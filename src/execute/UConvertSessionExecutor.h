#pragma once
// Runs a conversion session pair by pair: configures the session's convert item for each pair,
// lets the record converter move its rows, and classifies the pair as "Success", "Partly" or
// "Failed". A failed pair never ends the run, and the pair after it gets its connections checked
// and reopened when they broke; a stop request ends the run between pairs. Every step is
// reported to the outputer, and the run ends with the totals. A batch of tables reads the next
// tables ahead on connections of their own (TSourcePrefetcher) while it converts the pairs in order.

#include "base/UStringList.h"
#include "execute/USessionExecutor.h"

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace zandolin {

class TBatchOutputer;
class TConvertOutputer;
class TConvertSession;
class TGridDataConverter;
class TSourcePrefetcher;

class TConvertSessionExecutor : public TSessionExecutor {
    ZANDOLIN_CLASS(TConvertSessionExecutor)
public:
    static constexpr std::string_view StatusSuccess = "Success";
    static constexpr std::string_view StatusPartly = "Partly";
    static constexpr std::string_view StatusFailed = "Failed";

    TConvertSessionExecutor();
    ~TConvertSessionExecutor() override;

    // Requires a TConvertSession (raises the registry's cast error otherwise).
    void SetSession(TTaskSession* session) override;
    // Requires the outputer to be a TConvertOutputer.
    bool Execute() override;
    void Stop() override;
    // The per-pair display of the wizard; may stay unset.
    void SetBatchOutputer(TBatchOutputer* outputer) { BatchOutputer = outputer; }

    TGridDataConverter& GetConverter() const { return *Converter; }
    int GetItemCount() const { return ItemCount; }
    int64_t GetTotalRecords() const { return TotalRecords; }
    // The names of the pairs of the last run, by outcome; "Partly" counts as failed.
    const TStringList& GetSucceededItems() const { return SucceededItems; }
    const TStringList& GetFailedItems() const { return FailedItems; }

protected:
    virtual void DoExecute();

private:
    // Runs the pair of the index; false when it failed before or while converting.
    bool ConvertPair(int index, std::string& itemName);
    // The prefetcher of a batch of tables that reads more than one table at once; else nullptr.
    std::unique_ptr<TSourcePrefetcher> NewPrefetcher() const;
    void ShareReadAhead(int index) const;
    void CreateViews();
    // Checks both sides' connections after a failed pair and reopens a broken one, so a lost
    // connection costs one pair, not the rest of the run.
    void RestoreConnections() const;
    std::string PairName(int index) const;
    void FinishPair(int index, const std::string& itemName);
    bool AfterConvertOne(int index);
    void ReportSummary(int begun, const std::string& word);
    // Sends the line to the outputer and logs it at debug level.
    void Report(std::string_view text);
    void ReportFailure(std::string_view place, const std::exception& error, std::string_view meaning);
    void ReportPairStatus(std::string_view status, int64_t records);

    bool Stopped = false;
    bool LastPairFailed = false;
    int ItemCount = 0;
    int64_t TotalRecords = 0;
    TConvertSession* ConvertSession = nullptr; // not owned
    std::unique_ptr<TGridDataConverter> Converter;
    TConvertOutputer* ConvertOutputer = nullptr; // not owned
    TBatchOutputer* BatchOutputer = nullptr;     // not owned
    TStringList SucceededItems;
    TStringList FailedItems;
    std::unique_ptr<TSourcePrefetcher> Prefetcher; // during a run only
};

} // namespace zandolin
