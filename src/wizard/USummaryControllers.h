#pragma once
// The controllers of the summary page: the preview of the sample under the destination fields, how
// many rows to convert and skip, and the errors to allow and the log file.
#include "wizard/UDataConvertController.h"

class QSpinBox;
class QTableWidget;

namespace zandolin {

class TSourceOptions;
class TDestOptions;
class TFileNameEdit;

class TGridPreviewController : public TDataConvertController {
public:
    TGridPreviewController(TSourceOptions& source, TDestOptions& dest) : Source(source), Dest(dest) {}
    const char* ClassName() const override { return "TGridPreviewController"; }
    void UpdateView() override;
    void SourceChanged() { UpdateView(); }
    void FieldMapChanged() { UpdateView(); }

protected:
    void InitUI(QWidget& page) override;

private:
    TSourceOptions& Source;
    TDestOptions& Dest;
    QTableWidget* Grid = nullptr;
};

class TConvertRowsSelectController : public TDataConvertController {
public:
    const char* ClassName() const override { return "TConvertRowsSelectController"; }
    void UpdateModel() override;
    void UpdateView() override;

protected:
    void InitUI(QWidget& page) override;
};

class TConvertMiscController : public TDataConvertController {
public:
    const char* ClassName() const override { return "TConvertMiscController"; }
    void UpdateModel() override;
    void UpdateView() override;
    // A saved session's log file (perhaps another machine's path) is checked before a run too.
    bool IsValid() override;

protected:
    void InitUI(QWidget& page) override;

private:
    // False (after saying so and clearing the name) when the file cannot be written.
    bool CheckLogFile();
    QSpinBox* Errors = nullptr;
    TFileNameEdit* LogFile = nullptr;
};

} // namespace zandolin
