#pragma once
// Feeds the Create Table dialog: from the columns of a query source (typed by the table-creation
// helper) or from a prepared table description, shows it and reports whether a table was created.
// The dialog itself belongs to the window layer, which supplies it through TCreateTableDialog.

#include "base/UObject.h"
#include "base/UStringList.h"

#include <memory>
#include <string_view>

namespace zandolin {

class TDBDictionary;
class TTableCreateHelper;
class TTableCreator;
class TTableInfo;

// What the command asks of the Create Table dialog.
class TCreateTableDialog {
public:
    virtual ~TCreateTableDialog() = default;
    virtual void SetTableCreator(TTableCreator* creator) = 0;
    virtual void SetDictionary(TDBDictionary* dictionary) = 0;
    virtual void SetTableName(std::string_view name) = 0;
    // name=type list (not owned) for FillFromColumns.
    virtual void SetColumns(const TStringList* columns) = 0;
    virtual void FillFromColumns() = 0;
    virtual void FillFromTableInfo(TTableInfo& info) = 0;
    virtual void ShowModal() = 0;
    // Whether a table was created.
    virtual bool GetResult() const = 0;
};

class TCreateTableCommand : public TObject {
    ZANDOLIN_CLASS(TCreateTableCommand)
public:
    explicit TCreateTableCommand(std::unique_ptr<TCreateTableDialog> dialog);
    ~TCreateTableCommand() override;

    void SetDictionary(TDBDictionary* dictionary) { Dictionary = dictionary; }
    void SetHelper(TTableCreateHelper* helper) { Helper = helper; }
    // Hands the creator to the dialog, which fills its pick lists from it.
    void SetTableCreator(TTableCreator* creator);

    // Shows the dialog on the helper's table name and columns.
    bool Execute();
    // Shows the dialog on a prepared description.
    bool ExecuteForTableInfo(TTableInfo& info);
    bool GetResult() const;

    // The dialog's column list: the helper's typed columns, else its plain names with the creator's
    // default type, an empty name becoming Field_<position> and a repeated one getting _2, _3 ...
    const TStringList& GetColumns() const { return Columns; }

private:
    void FillColumns();

    std::unique_ptr<TCreateTableDialog> Dialog;
    TStringList Columns;
    TDBDictionary* Dictionary = nullptr;
    TTableCreateHelper* Helper = nullptr;
    TTableCreator* Creator = nullptr;
};

} // namespace zandolin
