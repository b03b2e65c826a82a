#pragma once
// The destination area of the batch wizard: the schema that receives the tables, the tables it
// already has, how every table of the batch is loaded ("Replace", "Append", "Struct Only",
// "Refresh"), what the tables it creates keep, and whether the schema's views follow them.
#include "wizard/UDestControllers.h"

#include <memory>
#include <string>

class QCheckBox;
class QGroupBox;

namespace zandolin {

class TDestBatchDBOptions;
class TNItemDestSetOptions;
class TSchemaContainOptions;

// "Import Type": one radio button per load type.
class TDestBatchDBView : public TDataConvertView {
public:
    explicit TDestBatchDBView(QWidget& page);
    std::string LoadType() const;
    void SelectLoadType(const std::string& loadType);
    QGroupBox* ConvertType;
    QCheckBox* KeepNotNull;
    QCheckBox* KeepChecks;
    QCheckBox* CopyViews;
};

class TDestBatchDBController : public TDataConvertController {
public:
    const char* ClassName() const override { return "TDestBatchDBController"; }
    TDestBatchDBOptions& Options() const;
    void UpdateModel() override;
    void UpdateView() override;

protected:
    void InitUI(QWidget& page) override { View = std::make_unique<TDestBatchDBView>(page); }
};

// The schema (a change is passed up) and the import type (read when the page is saved).
class TSchemaContainController : public TDataConvertController {
public:
    TSchemaContainController();
    ~TSchemaContainController() override;
    const char* ClassName() const override { return "TSchemaContainController"; }
    void SetModel(TDataConvertModel* model) override;
    TSchemaContainOptions& Options() const;

protected:
    void InitUIForSubControllers(QWidget& page) override;

private:
    std::unique_ptr<TDestSchemaController> Schema;
    std::unique_ptr<TDestBatchDBController> Batch;
};

// Root of the batch destination area; a schema change starts the destination-changed cascade.
class TNItemDestSetController : public TDestSetController {
public:
    TNItemDestSetController();
    ~TNItemDestSetController() override;
    const char* ClassName() const override { return "TNItemDestSetController"; }
    void SetModel(TDataConvertModel* model) override;
    TNItemDestSetOptions& DestSet() const;

protected:
    void InitUIForSubControllers(QWidget& page) override { Container->Init(page); }

private:
    std::unique_ptr<TSchemaContainController> Container;
};

} // namespace zandolin
