#pragma once
// The SQL window: type, load, save and run SQL against the source or the target database. A text
// that starts with "select" or "pragma" runs as a query whose rows fill the result grid; any other
// text runs as a script whose affected rows are reported in the message panel.
//
// The text runs on a thread of its own, so the program keeps answering during a long statement;
// "Stop" cancels the statement on the server. The window's controls wait meanwhile, and the result
// is read on the window's thread once the run has ended.
//
// Every result set shows, in a tab of its own when there are several, with their messages in a tab
// after them. A result left open is read as the view needs it; the result sets its statement returns
// after it (a procedure call, a batch without ";") are read once its rows have all been read.

#include "base/USqlMruList.h"
#include "ui/UDBGridSelectOptions.h"

#include <QWidget>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QAction;
class QLabel;
class QModelIndex;
class QPlainTextEdit;
class QStackedWidget;
class QStatusBar;
class QTabBar;
class QTableView;
class QsciScintilla;

namespace zandolin {

class TDBHelper;
class TDBObjectFactory;
class TQueryResultModel;
class TResultRowWriter;
class TSqlRunner;
class TUniConnection;
struct TSqlRunOutcome;

class TSqlForm : public QWidget {
    Q_OBJECT
public:
    // Rows read from the database per step while the user scrolls.
    static constexpr int ChunkRows = 200;

    explicit TSqlForm(QWidget* parent = nullptr);
    ~TSqlForm() override;

    // The database the window works on (the factory's connection; a connection of its own where the
    // database serves one result at a time).
    void SetDatabase(TDBObjectFactory* factory);
    // Puts the text into the editor as it is.
    void SetSql(const QString& text);
    QString Sql() const;
    // Starts the selected text, or the whole text without a selection; RunFinished follows.
    void Run();
    // Shows the window on its own, runs the text and waits until the user closes it.
    void ShowModalResult();
    void LoadFile(const QString& fileName);
    // Saves the editor's text (nothing when it is empty); the file goes to the recent files.
    void SaveFile(const QString& fileName);
    bool IsRunning() const { return Running; }
    // Cancels the running statement; a script ends there.
    void Stop();
    // Stops a run and waits, the program answering meanwhile, until it has ended.
    void StopAndWait();
    // Typed text that was neither saved nor loaded.
    bool HasUnsavedText() const;

    TQueryResultModel* ResultModel() const { return Model; }
    TDBGridSelectOptions& SelectOptions() { return GridSelect; }
    // Puts the selection chosen in the grid on the clipboard.
    void CopySelection();
    // Puts the clipboard's text into the current cell.
    void PasteToGrid();
    // The navigator's row buttons: a new row before the current one, deleting the current row,
    // inserting the new row into the table, dropping it. Each says why when the result cannot change.
    void InsertRow();
    void DeleteRow();
    void PostRow();
    void CancelRow();

signals:
    void Closed();
    // A run has ended and its result or messages are shown.
    void RunFinished();
    // A file was loaded or saved (the recent-files menu shows it).
    void SqlFileUsed(const QString& fileName);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* BuildToolBar();
    QWidget* BuildGridPanel();
    QWidget* BuildInfoPanel();
    void BuildGridMenu();
    void ConnectGrid();
    void UpdateActions();
    // The selected text, or the whole text without a selection.
    QString TextToRun() const;
    void ReadingChanged(bool reading);
    void ReleaseResult();
    // Runs `work` on the worker thread, then `done` with its outcome on the window's thread.
    void StartWork(std::function<TSqlRunOutcome()> work, void (TSqlForm::*done)(const TSqlRunOutcome&));
    void EndWork();
    void Finish(const TSqlRunOutcome& outcome);
    // The open result has been read to its end: the result sets after it are read.
    void ReadFurtherResults(TQueryResultModel* openResult);
    void FurtherResultsRead(const TSqlRunOutcome& outcome);
    void AppendMessages(const TSqlRunOutcome& outcome);
    void ShowResult(int64_t recordCount, bool counted, int64_t milliseconds);
    void ShowResultTabs(const TSqlRunOutcome& outcome);
    void ShowTabs(int current);
    void ShowResultTab(int tab);
    void ShowModel();
    TQueryResultModel* WireModel(TQueryResultModel* model);
    // Save, Discard or Cancel for unsaved text; false when the user keeps the window open.
    bool AskToSaveText();
    void ShowAffected(int64_t affected, int64_t milliseconds);
    // Posted changes go back to the result's table by its key; otherwise the status says why not.
    void EnableEditing();
    void SetInfoColor(const QColor& color);
    void SetFirstInfoLine(const QString& line);
    void RemoveFirstInfoLine();
    void CellClicked(const QModelIndex& index);
    // The message in the status bar and in a message box that does not stop the window.
    void ShowError(const QString& message);
    // Whether the result can be edited, or rows inserted and deleted now; a message says why not.
    bool CanEdit();
    bool CanChangeRows();
    void PostFailed(const QModelIndex& index, const QVariant& value, const QString& message);
    void ChooseAndLoad();
    // False when the user cancelled the dialog.
    bool ChooseAndSave();
    void ChooseGridFont();
    QString AskValue(const QString& name);

    QsciScintilla* edtSql;
    QStackedWidget* Panels;
    QWidget* pnlGrid;
    QWidget* pnlInfo;
    QTableView* SqlGrid;
    QPlainTextEdit* memInfo;
    QStatusBar* SqlStatusBar;
    QLabel* StatusPanel;
    QLabel* StatusMessage;
    QAction* actRunSql;
    QAction* actStop;
    QAction* actLoad;
    QAction* actSave;
    QAction* actClear;
    QAction* actWrap;
    QTabBar* tabResults;
    // A result of the run: the models are the window's (children), the texts say whether it can
    // be edited.
    struct TResultTab {
        TQueryResultModel* Model;
        QString ReadOnlyReason; // empty when its changes go back to its table
        QString Note;           // the status message while it shows
    };
    TQueryResultModel* Model = nullptr; // the result in the grid
    std::vector<TResultTab> Results;    // every result of the run, in order; one tab each when shown
    int64_t RunAffected = 0;
    int64_t RunMilliseconds = 0;
    TDBGridSelectOptions GridSelect;
    TSqlMruList MruList;

    TDBObjectFactory* Factory = nullptr;
    std::unique_ptr<TUniConnection> OwnConnection;
    std::unique_ptr<TDBHelper> Helper;
    std::unique_ptr<TSqlRunner> Runner;
    std::unique_ptr<TResultRowWriter> RowWriter;
    QString SqlFileName;    // where the text was loaded from or saved to last
    QString ReadOnlyReason; // why the result cannot be edited
    std::thread Worker;
    bool Running = false;
    bool GoToLastWhenRead = false;
    bool GoToLastReadWhenStopped = false;
};

} // namespace zandolin
