/*
 * Drives one conversion run from the convert page. The constructor binds a progress outputer to
 * controls found by name on the page. When the page has batch controls, it also builds a batch
 * progress display and, if there is a grid, a result outputer, both fanned out through one list
 * outputer. It hands the session and the outputers to the executor. Execute clears the old report,
 * checks both connections, fills one grid row per pair and logs the start, then runs the executor.
 * Stop tells the executor to stop and marks the application title, and the scope guard in Execute
 * restores that title.
 */
#include "wizard/UConvertExecuteController.h"

#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "engine/UGridDataConverter.h"
#include "execute/UConvertSessionExecutor.h"
#include "execute/UConvertStatus.h"
#include "session/UConvertMiscOptions.h"
#include "session/UConvertSession.h"
#include "session/UConvertTypeOptions.h"
#include "session/UDestOptions.h"
#include "session/UDestSetOptions.h"
#include "session/UNItemSourceSetOptions.h"
#include "session/UNToNItemMapOptions.h"
#include "session/USourceOptions.h"
#include "session/USourceSetChoiceOptions.h"
#include "ui/UQtText.h"
#include "wizard/UGridBatchOutputer.h"
#include "wizard/UProgressBatchOutputer.h"
#include "wizard/UProgressConvertOutputer.h"
#include "wizard/UUIPackage.h"

#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <vector>

namespace zandolin {

namespace {

// Column indexes of the result grid. rcCount is the number of columns (4).
enum TResultColumn { rcSource, rcDest, rcResult, rcRows, rcCount };

// A broken connection is reopened; a failure to reopen is shown and stops the run from starting.
bool SideConnected(TDBObjectFactory* factory, TProgressConvertOutputer& outputer) {
    // With no factory or no logon there is nothing to check, so the side counts as connected.
    if (!factory || !factory->GetLogon())
        return true;
    std::string failure;
    try {
        if (factory->GetLogon()->CheckConnection())
            return true;
        // A failed check and a thrown exception both end up as failure text. Empty text falls back
        // to a fixed message, which is written to the run's output and shown in a warning box.
        failure = factory->GetLogon()->GetReconnectError();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure.empty())
        failure = "The connection to the database is lost.";
    outputer.Output(failure);
    QMessageBox::warning(QApplication::activeWindow(), "Zandolin", QString::fromStdString(failure));
    return false;
}

// Tells every display of the batch the same.
class TBatchOutputerList : public TBatchOutputer {
    ZANDOLIN_CLASS(TBatchOutputerList)
public:
    // Holds the outputers without owning them. The controller declares BatchOutputers after
    // BatchProgress and BatchGrid, so this list is destroyed before the outputers it points to.
    explicit TBatchOutputerList(std::vector<TBatchOutputer*> outputers) : Outputers(std::move(outputers)) {}
    void SetSourceItem(std::string_view name) override { ForEach(&TBatchOutputer::SetSourceItem, name); }
    void SetStatus(std::string_view status) override { ForEach(&TBatchOutputer::SetStatus, status); }
    void SetRecords(int64_t count) override { ForEach(&TBatchOutputer::SetRecords, count); }
    void SetDestItem(std::string_view name) override { ForEach(&TBatchOutputer::SetDestItem, name); }
    void Clear() override { ForEach(&TBatchOutputer::Clear); }
    void SetItemCount(int count) override { ForEach(&TBatchOutputer::SetItemCount, count); }
    void Finish(int64_t totalRecords) override { ForEach(&TBatchOutputer::Finish, totalRecords); }
    void ShowMessage(std::string_view text) override { ForEach(&TBatchOutputer::ShowMessage, text); }

private:
    // Calls the member on each outputer in vector order: the batch progress first, then the grid
    // when there is one.
    template <class F, class... A> void ForEach(F operation, A... arguments) {
        for (TBatchOutputer* outputer : Outputers)
            (outputer->*operation)(arguments...);
    }
    std::vector<TBatchOutputer*> Outputers;
};

} // namespace

TConvertSessionExecuteController::TConvertSessionExecuteController(TConvertSession& session,
                                                                   QWidget& convertPage)
    : Session(session), Outputer(std::make_unique<TProgressConvertOutputer>()),
      Executor(std::make_unique<TConvertSessionExecutor>()) {
    // This must run before SetBatchOutputer below, because it creates BatchOutputers. A page
    // without batch controls leaves it null, and the executor then gets null.
    BindBatch(convertPage);
    Outputer->Bind(
        FindControl<QProgressBar>(convertPage, "pbConvert"), FindControl<QLabel>(convertPage, "lblNotify"),
        FindControl<QLabel>(convertPage, "lblPercent"), FindControl<QLabel>(convertPage, "lblMessage"),
        FindControl<QPlainTextEdit>(convertPage, "memOutput"));
    Executor->SetSession(&session);
    Executor->SetOutputer(Outputer.get());
    Executor->SetBatchOutputer(BatchOutputers.get());
    // Repaints and the Stop button are served from inside the record loop.
    Executor->GetConverter().GetStatus().MessagePump.SetHandler([] { QCoreApplication::processEvents(); });
}

TConvertSessionExecuteController::~TConvertSessionExecuteController() = default;

// A batch page shows the progress over the pairs, and each pair's outcome when it has the grid.
void TConvertSessionExecuteController::BindBatch(QWidget& convertPage) {
    auto* bar = FindOptionalControl<QProgressBar>(convertPage, "pbBatch");
    // Without a "pbBatch" bar the page is not a batch page: no batch display, no grid and no
    // result rows.
    if (!bar)
        return;
    std::vector<TBatchOutputer*> outputers;
    BatchProgress = std::make_unique<TProgressBatchOutputer>();
    BatchProgress->Bind(bar, FindControl<QLabel>(convertPage, "lblBatchNotify"),
                        TConvertTypeOptions::GetPluralWord(Session.GetTypeOptions().SourceType),
                        FindControl<QLabel>(convertPage, "lblBatchPercent"),
                        FindControl<QLabel>(convertPage, "lblBatchMessage"));
    outputers.push_back(BatchProgress.get());
    if (auto* grid = FindOptionalControl<QTableView>(convertPage, "grdTables")) {
        ResultRows = std::make_unique<QStandardItemModel>(0, rcCount);
        ResultRows->setHorizontalHeaderLabels({"Source Item", "Destination Item", "Result", "Rows"});
        grid->setModel(ResultRows.get());
        grid->horizontalHeader()->setSectionResizeMode(rcSource, QHeaderView::Stretch);
        grid->horizontalHeader()->setSectionResizeMode(rcDest, QHeaderView::Stretch);
        grid->horizontalHeader()->setStretchLastSection(false);
        BatchGrid = std::make_unique<TGridBatchOutputer>();
        // The column indexes are passed in the order Bind takes them, which is not the grid's
        // left-to-right order.
        BatchGrid->Bind(ResultRows.get(), {rcSource, rcResult, rcRows, rcDest});
        outputers.push_back(BatchGrid.get());
    }
    BatchOutputers = std::make_unique<TBatchOutputerList>(std::move(outputers));
}

// One row per pair of the run, before it starts: the grid finds each pair's row by its source.
void TConvertSessionExecuteController::FillResults() {
    if (!ResultRows)
        return;
    std::vector<std::pair<std::string, std::string>> pairs;
    // An N-to-N map yields only its included items. A source set pairs every chosen source with
    // the single destination item. Any other session gets no rows.
    if (auto* map = dynamic_cast<TNToNItemMapOptions*>(&Session.GetItemMapOptions())) {
        for (const TItemMapItem& item : map->GetItems())
            if (item.Include)
                pairs.emplace_back(item.SourceName, item.DestName);
    } else if (auto* set = dynamic_cast<TNItemSourceSetOptions*>(&Session.GetSourceSetOptions())) {
        const std::string dest = Session.GetDestSetOptions().GetDestOptions().GetItemName();
        for (const std::string& source : set->GetChoice().GetItems())
            pairs.emplace_back(source, dest);
    }
    // Clears the old rows before refilling, so running twice never doubles the rows.
    ResultRows->setRowCount(0);
    for (const auto& [source, dest] : pairs) {
        QList<QStandardItem*> row;
        // Result and Rows start blank, and the batch outputers fill them in as the run goes.
        for (const std::string& text : {source, dest, std::string(), std::string()})
            row << new QStandardItem(ToQString(text));
        ResultRows->appendRow(row);
    }
}

bool TConvertSessionExecuteController::Execute() {
    // the previous run's report goes first: a run that cannot start must not look like it
    if (ResultRows)
        ResultRows->setRowCount(0);
    // The outputer is reset before the new log file name is set, so this run writes to the
    // session's current log file.
    Outputer->Reset();
    Outputer->FileName = Session.GetMiscOptions().LogFile;
    // The source side is checked first. If it fails, the destination is not checked, no rows are
    // filled and nothing is logged beyond the failure.
    if (!SideConnected(TSourceOptions::SideFactory(), *Outputer) ||
        !SideConnected(TDestOptions::SideFactory(), *Outputer))
        return false;
    FillResults();
    LogStart();
    Outputer->Output("Converting...");
    // a stop names itself in the title while it ends the run; the title comes back afterwards
    auto restoreTitle = qScopeGuard(
        [name = QApplication::applicationDisplayName()] { QApplication::setApplicationDisplayName(name); });
    // The guard captured the title before the run. It restores the title when this returns,
    // whether the run ended, stopped or threw.
    return Executor->Execute();
}

// The report starts as a command-line run's does: what it reads, where it writes, and how.
void TConvertSessionExecuteController::LogStart() {
    Outputer->Output("Source DB: " + TSourceOptions::SideFactory()->GetLogon()->GetLogonName());
    Outputer->Output("Target DB: " + TDestOptions::SideFactory()->GetLogon()->GetLogonName());
    if (const std::string loadType = Session.GetLoadType(); !loadType.empty())
        Outputer->Output("Load Type: " + loadType);
}

void TConvertSessionExecuteController::Stop() {
    Executor->Stop();
    // Marks the stop in the application title. The scope guard in Execute puts the old title back
    // when the executor returns.
    QApplication::setApplicationDisplayName("ZandolinConvert Stop");
}

} // namespace zandolin
