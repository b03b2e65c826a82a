#pragma once
// The pages of the one-to-one wizards. Each builds its controls under the object names that the UI
// packages look up; the controllers do the rest.
#include "wizard/UWizardDlg.h"

class QPlainTextEdit;

namespace zandolin {

// Source: one table or view of the source database, with its first rows.
class TOpenTableDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TOpenTableDlg(QWidget* parent = nullptr);
};

// Source: a query, with its first rows after "Show Data".
class TOpenQueryDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TOpenQueryDlg(QWidget* parent = nullptr);
};

// Target: the destination table, how it is loaded, and which source column goes to which field.
class TSetTableDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TSetTableDlg(QWidget* parent = nullptr);
};

// Summary: the session's description, the preview and the run options.
class TSummaryDlg : public TWizardDlg {
    Q_OBJECT
public:
    explicit TSummaryDlg(const QString& name, bool withPreview, QWidget* parent = nullptr);
    // "From : ..." and "To : ..." of the session.
    void ShowSummary(const std::string& description);
};

class TSimpleSummaryDlg : public TSummaryDlg {
    Q_OBJECT
public:
    explicit TSimpleSummaryDlg(QWidget* parent = nullptr) : TSummaryDlg("SimpleSummaryDlg", false, parent) {}
};

class TPreviewSummaryDlg : public TSummaryDlg {
    Q_OBJECT
public:
    explicit TPreviewSummaryDlg(QWidget* parent = nullptr) : TSummaryDlg("PreviewSummaryDlg", true, parent) {}
};

// The last page: runs the conversion and shows its progress and report lines.
class TConvertDlg : public TWizardDlg {
    Q_OBJECT
public:
    using TCanClose = std::function<bool()>;

    // A batch page shows the progress over the pairs and each pair's outcome above the pair's own.
    TConvertDlg(const QString& name, bool batch, QWidget* parent = nullptr);
    void BeginConvert();
    void EndConvert();
    bool Converting() const { return IsConverting; }

    TNotify OnStop;
    TNotify OnSaveSession;
    TNotify OnView;
    TCanClose OnCanClose;

protected:
    bool CanCloseNow() override;

private:
    void SetConverting(bool converting);
    void StopClicked();
    bool IsConverting = false;
};

class TOutputDlg : public TConvertDlg {
    Q_OBJECT
public:
    explicit TOutputDlg(QWidget* parent = nullptr) : TConvertDlg("OutputDlg", false, parent) {}
};

class TOutputAllDlg : public TConvertDlg {
    Q_OBJECT
public:
    explicit TOutputAllDlg(QWidget* parent = nullptr) : TConvertDlg("OutputAllDlg", true, parent) {}
};

} // namespace zandolin
