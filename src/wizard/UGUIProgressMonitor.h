#pragma once
// The progress display of the convert page: bar, percentage, counts and times, and a message.
#include "execute/UProgressMonitor.h"

#include <QPointer>

class QLabel;
class QProgressBar;

namespace zandolin {

class TGUIProgressMonitor : public TProgressMonitor {
    ZANDOLIN_CLASS(TGUIProgressMonitor)
public:
    void Bind(QProgressBar* progressBar, QLabel* infoLabel, QLabel* percentLabel, QLabel* messageLabel);
    void SetTotal(int64_t total) override;
    void Progress(int64_t position) override;
    void Finish(int64_t position) override;
    void Reset() override;
    void SetMessage(std::string_view text) override;
    void SetInfo(std::string_view text) override;
    std::string GetInfo() const override;
    // Off where every position matters (one per pair of a batch): none is left out to save repaints.
    bool Throttled = true;

private:
    void SetBar(int64_t position);
    QPointer<QProgressBar> ProgressBar;
    QPointer<QLabel> InfoLabel;
    QPointer<QLabel> PercentLabel;
    QPointer<QLabel> MessageLabel;
    static constexpr double MinIntervalMs = 30;
    int64_t Total = 0;
    bool Indeterminate = false;
    double LastShown = 0; // ms of TConvertStatus::Now()
};

} // namespace zandolin
