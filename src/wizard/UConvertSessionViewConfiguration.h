#pragma once
// The controllers of one session in the wizard, wired together: a change of the source reaches the
// destination, the item map, the field map and the preview; a change of the destination reaches the
// item map and the field map (the column map stays when only the load type or its key changed).
// The form mapper loads, saves and checks them all. Also runs the session on the convert page and
// saves it to a session file.
#include <memory>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace zandolin {

class TConvertMiscController;
class TConvertRowsSelectController;
class TConvertSession;
class TConvertSessionExecuteController;
class TDataConvertController;
class TDestSetController;
class TGridPreviewController;
class TItemMapController;
class TTableFieldMapController;

// The pages on which the controllers find their controls; Map only for a batch of tables.
struct TWizardPageSet {
    QWidget* Source;
    QWidget* Dest;
    QWidget* Map;
    QWidget* Summary;
    QWidget* Convert;
};

class TConvertSessionViewConfiguration {
public:
    TConvertSessionViewConfiguration(TConvertSession& session, const TWizardPageSet& pages);
    ~TConvertSessionViewConfiguration();

    TDataConvertController& SourceSet() const;
    TDataConvertController& DestSet() const;
    TItemMapController& ItemMap() const;
    // None when the destination is a set of tables (each pair has its own map on the item map).
    TDataConvertController* FieldMap() const;
    TConvertSessionExecuteController& ExecuteController() const { return *Execution; }

    void LoadAll();
    void SaveAll();
    bool ValidateAll();
    // The summary page's own checks (the rows to convert, the log file), before a run.
    bool ValidateSummary();
    // Checks both connections, then runs the session; false when it could not start.
    bool Execute();
    void Stop();
    // After a run: the item map names the tables the run created.
    void ConvertFinished();
    void LoadSession(const std::string& fileName);
    // Validates, saves, asks for the file; true when the session's file exists afterwards.
    bool SaveSession();
    // Offers to save a changed session; false only when the user wants to save and a value is wrong.
    bool CanClose();

private:
    void CreateControllers();
    void BindModels();
    void InitControllers(const TWizardPageSet& pages);
    void SourceChanged();
    void DestChanged(QObject* sender);
    void FieldMapChanged();
    void RememberSession() const;

    TConvertSession& Session;
    QWidget* ConvertPage;
    std::unique_ptr<TDataConvertController> SourceSetController;
    std::unique_ptr<TDestSetController> DestSetController;
    std::unique_ptr<TItemMapController> ItemMapController;
    std::unique_ptr<TTableFieldMapController> FieldMapController;
    std::unique_ptr<TGridPreviewController> PreviewController;
    std::unique_ptr<TConvertRowsSelectController> RowsController;
    std::unique_ptr<TConvertMiscController> MiscController;
    std::unique_ptr<TConvertSessionExecuteController> Execution;
    std::vector<TDataConvertController*> Mapped; // the form mapper: loaded, saved and checked in order
};

} // namespace zandolin
