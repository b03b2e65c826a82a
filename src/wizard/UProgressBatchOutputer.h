#pragma once
// The progress over the pairs of a batch on the convert page: the bar moves once per pair that did
// not fail, the info line counts the tables, and the end adds the total of records.
#include "execute/UBatchOutputer.h"
#include "wizard/UGUIProgressMonitor.h"

#include <string>

namespace zandolin {

class TProgressBatchOutputer : public TBatchOutputer {
    ZANDOLIN_CLASS(TProgressBatchOutputer)
public:
    // unitText: the word of the set's items ("tables").
    void Bind(QProgressBar* progressBar, QLabel* infoLabel, std::string_view unitText, QLabel* percentLabel,
              QLabel* messageLabel);
    void SetSourceItem(std::string_view name) override;
    void SetStatus(std::string_view status) override;
    void SetRecords(int64_t count) override;
    void SetDestItem(std::string_view name) override;
    void Clear() override;
    void SetItemCount(int count) override;
    void Finish(int64_t totalRecords) override;
    void ShowMessage(std::string_view text) override;

private:
    void Update();
    TGUIProgressMonitor Monitor;
    std::string SourceItem;
    std::string DestItem;
    int DoneCount = 0;
    int64_t Records = 0;
    int ItemCount = 0;
};

} // namespace zandolin
