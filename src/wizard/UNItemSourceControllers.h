#pragma once
// The source area of the batch wizards: a schema of the source database and the tables chosen
// from it. Leaving the page with Next points the session's source options at the first chosen
// table, which starts the source-changed cascade.
#include "wizard/UDataConvertController.h"
#include "wizard/USourceControllers.h"

#include <memory>
#include <string>

class QTableWidget;

namespace zandolin {

class TNItemSourceSetOptions;
class TSchemaChoiceOptions;
class TSourceItemsOptions;
class TStringList;

// The tables of the schema with their Include marks, and "Select All" / "Select None".
class TSourceItemsView : public TDataConvertView {
public:
    explicit TSourceItemsView(QWidget& page);
    // One checked row per name.
    void Fill(const TStringList& names);
    int RowCount() const;
    std::string Name(int row) const;
    bool IsChecked(int row) const;
    void SetChecked(int row, bool checked);
    bool Validate() override;
    QTableWidget* Grid;
};

class TSourceItemsController : public TDataConvertController {
public:
    const char* ClassName() const override { return "TSourceItemsController"; }
    TSourceItemsOptions& Options() const;
    TSourceItemsView& ItemsView() const { return static_cast<TSourceItemsView&>(*View); }
    // The names of the checked rows, top to bottom.
    void UpdateModel() override;
    void UpdateView() override;

protected:
    void InitUI(QWidget& page) override { View = std::make_unique<TSourceItemsView>(page); }
};

// The schema and its chosen tables; a new schema lists its tables, all checked.
class TSchemaChoiceController : public TDataConvertController {
public:
    TSchemaChoiceController();
    ~TSchemaChoiceController() override;
    const char* ClassName() const override { return "TSchemaChoiceController"; }
    void SetModel(TDataConvertModel* model) override;
    // The tables of the stored schema, before the children show the schema and the choice.
    void UpdateView() override { FillItems(); }
    TSchemaChoiceOptions& Options() const;

protected:
    void InitUIForSubControllers(QWidget& page) override;

private:
    void SchemaChanged();
    void FillItems();
    std::unique_ptr<TSourceSchemaController> Schema;
    std::unique_ptr<TSourceItemsController> Items;
    bool HasPage = false;
};

// Root of the batch source area.
class TNItemSourceSetController : public TDataConvertController {
public:
    TNItemSourceSetController();
    ~TNItemSourceSetController() override;
    const char* ClassName() const override { return "TNItemSourceSetController"; }
    void SetModel(TDataConvertModel* model) override;
    TNItemSourceSetOptions& SourceSet() const;
    TSchemaChoiceController& Choice() const { return *ChoiceController; }

protected:
    void InitUIForSubControllers(QWidget& page) override { ChoiceController->Init(page); }

private:
    std::unique_ptr<TSchemaChoiceController> ChoiceController;
};

} // namespace zandolin
