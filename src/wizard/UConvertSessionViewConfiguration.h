#pragma once
// The controllers of one session in the wizard, wired together: a change of the source reaches the
// destination, the field map and the preview; the form mapper loads, saves and checks them all.
// Also runs the session on the convert page and saves it to a session file.
#include <memory>
#include <string>

class QWidget;

namespace zandolin {

class TConvertSession;
class TConvertSessionExecutor;
class TGridPreviewController;
class TConvertRowsSelectController;
class TConvertMiscController;
class TDataConvertController;
class TProgressConvertOutputer;
class T1ItemDestSetController;
class T1ItemSourceSetController;
class TTableFieldMapController;

// The pages on which the controllers find their controls.
struct TWizardPageSet {
    QWidget* Source;
    QWidget* Dest;
    QWidget* Summary;
    QWidget* Convert;
};

class TConvertSessionViewConfiguration {
public:
    TConvertSessionViewConfiguration(TConvertSession& session, const TWizardPageSet& pages);
    ~TConvertSessionViewConfiguration();

    TDataConvertController& SourceSet() const;
    TDataConvertController& DestSet() const;
    TDataConvertController& FieldMap() const;

    void LoadAll();
    void SaveAll();
    bool ValidateAll();
    // Checks both connections, then runs the session; false when it could not start.
    bool Execute();
    void Stop();
    void LoadSession(const std::string& fileName);
    // Validates, saves, asks for the file; true when the session's file exists afterwards.
    bool SaveSession();
    // Offers to save a changed session; false only when the user wants to save and a value is wrong.
    bool CanClose();

private:
    void SourceChanged();
    void DestChanged();
    void FieldMapChanged();
    void RememberSession() const;

    TConvertSession& Session;
    QWidget* ConvertPage;
    std::unique_ptr<T1ItemSourceSetController> SourceSetController;
    std::unique_ptr<T1ItemDestSetController> DestSetController;
    std::unique_ptr<TTableFieldMapController> FieldMapController;
    std::unique_ptr<TGridPreviewController> PreviewController;
    std::unique_ptr<TConvertRowsSelectController> RowsController;
    std::unique_ptr<TConvertMiscController> MiscController;
    std::unique_ptr<TProgressConvertOutputer> Outputer;
    std::unique_ptr<TConvertSessionExecutor> Executor;
};

} // namespace zandolin
