#pragma once
// The outputer of the wizard's convert page: the progress monitor follows the rows, and every
// report line goes to the page's output memo as well as to the log file.
#include "execute/UConvertOutputer.h"
#include "wizard/UGUIProgressMonitor.h"

#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QProgressBar;

namespace zandolin {

class TProgressConvertOutputer : public TConvertOutputer {
    ZANDOLIN_CLASS(TProgressConvertOutputer)
public:
    void Bind(QProgressBar* progressBar, QLabel* infoLabel, QLabel* percentLabel, QLabel* messageLabel,
              QPlainTextEdit* messageMemo);
    void Reset() override;
    void Output(std::string_view text) override;
    void HandleError() override;
    void HandleMessage() override {}
    void HandleStart() override;
    void HandleEnd() override;
    void HandleProgress() override;
    TGUIProgressMonitor& GetMonitor() { return Monitor; }

private:
    TGUIProgressMonitor Monitor;
    QPointer<QPlainTextEdit> MessageMemo;
};

} // namespace zandolin
