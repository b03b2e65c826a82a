#pragma once
// The item-map page of the batch wizard: every chosen source table paired with an existing table
// of the destination schema or with "To Be Created", and the column map of each pair whose table
// exists. Kinds without the page get the null controller.
#include "wizard/UDataConvertController.h"

#include <QPointer>
#include <QString>
#include <QTableView>
#include <functional>
#include <memory>
#include <string>

namespace zandolin {

class TFieldsMapper;
class TItemMapModel;
class TNItemDestSetOptions;
class TNItemSourceSetOptions;
class TNToNItemMapOptions;
class TTableItemMapDestColumnOptions;
class TStringList;

class TItemMapController : public TDataConvertController {
public:
    virtual void SourceChanged() {}
    virtual void DestChanged() {}
    // After a run: the tables it created are named in place of "To Be Created".
    virtual void ConvertFinished() {}
};

class TNullItemMapController : public TItemMapController {
public:
    const char* ClassName() const override { return "TNullItemMapController"; }
};

// The grid over its model, "Select All" and "Select None"; checks the page before Next.
class TItemMapView : public TDataConvertView {
public:
    explicit TItemMapView(QWidget& page);
    ~TItemMapView() override;
    bool Validate() override;
    // Focuses the row and refuses with the message.
    bool RefuseRow(int row, const QString& message);
    QPointer<QTableView> Grid;
    std::unique_ptr<TItemMapModel> Model;
};

class TNToNItemMapController : public TItemMapController {
public:
    TNToNItemMapController();
    ~TNToNItemMapController() override;
    const char* ClassName() const override { return "TNToNItemMapController"; }
    TNToNItemMapOptions& Options() const;
    void UpdateModel() override;
    void UpdateView() override;
    void SourceChanged() override;
    void DestChanged() override;
    void ConvertFinished() override;
    TItemMapView& MapView() const { return static_cast<TItemMapView&>(*View); }

protected:
    void InitUI(QWidget& page) override;
    bool IsValid() override;

private:
    TNItemSourceSetOptions& SourceSet() const;
    TNItemDestSetOptions& DestSet() const;
    TTableItemMapDestColumnOptions& DestColumns() const;
    // The destination list: the given tables, then "To Be Created".
    void SetChoices(const TStringList& tables);
    // The table of the source's name when the destination has one, else "To Be Created".
    QString PairFor(const QString& source) const;
    // Points the session's options at the pair of the row.
    void SelectPair(int row);
    bool HasExistingDest(int row) const;
    // The automatic column map of each pair with an existing table, where none is stored yet or
    // replace says so.
    void MapDefaults(const std::function<bool(int row)>& replace);
    void EditFields(int row);
    TFieldsMapper& Mapper();
    bool FieldsAreValid();

    std::unique_ptr<TFieldsMapper> FieldsMapper;
    QWidget* Page = nullptr;
};

} // namespace zandolin
