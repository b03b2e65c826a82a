#pragma once
// The column map of a single destination table: which source column goes into which table field,
// with the date/number format and the NULL text of each. Rebuilt and mapped by name (then by
// position) whenever the source or the destination table changes.
#include "base/UStringList.h"
#include "wizard/UDataConvertController.h"

#include <QStringList>
#include <string>

class QCheckBox;
class QTableWidget;

namespace zandolin {

class TSourceOptions;
class TTableDestOptions;

class TTableFieldMapView : public TDataConvertView {
public:
    enum TColumn { fcInclude, fcSource, fcField, fcFormat, fcNullIf, fcCount };

    TTableFieldMapView(QWidget& page, const std::vector<std::string>& formats, bool withNullIf);
    void SetRowCount(int rows);
    int RowCount() const;
    void SetSource(int row, const std::string& name);
    std::string GetSource(int row) const;
    void SetFieldChoices(const QStringList& fields);
    std::string GetDestField(int row) const;
    // A name that is not among the fields leaves the cell empty.
    void SetDestField(int row, const std::string& name);
    std::string GetFormat(int row) const;
    void SetFormat(int row, const std::string& format);
    std::string GetNullText(int row) const;
    void SetNullText(int row, const std::string& text);
    bool IsIncluded(int row) const;
    void SetIncluded(int row, bool included);
    bool Validate() override;

    QTableWidget* Grid;
    std::function<void(int row, const std::string& field)> OnFieldChosen;

private:
    QStringList Formats;
    QStringList Fields;
};

class TTableFieldMapController : public TDataConvertController {
public:
    TTableFieldMapController(TSourceOptions& source, TTableDestOptions& dest);
    const char* ClassName() const override { return "TTableFieldMapController"; }
    void UpdateModel() override;
    void UpdateView() override;
    void SourceChanged();
    void DestChanged();
    TTableFieldMapView& FieldView() const { return static_cast<TTableFieldMapView&>(*View); }

protected:
    void InitUI(QWidget& page) override;
    bool IsValid() override;

private:
    void FillSourceColumns();
    void FillDestFields();
    TStringList DestFieldNames() const;
    void MapAutomatically();
    void GuessFormat(int row, const std::string& field);
    TSourceOptions& Source;
    TTableDestOptions& Dest;
};

} // namespace zandolin
