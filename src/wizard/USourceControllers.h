#pragma once
// The source area of the one-to-one wizards: a table of a schema or a query, and the grid of its
// first rows. A change of the source reaches the session's controller set through the source-set
// controller at the root.
#include "wizard/UDataConvertController.h"

#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QsciScintilla;
class QPushButton;
class QTableWidget;

namespace zandolin {

class TDBDictionary;
class TSourceOptions;
class TSourceSetOptions;

// Schema combo box and "Show Views"; on SQLite the schema controls are hidden.
class TSourceSchemaView : public TDataConvertView {
public:
    TSourceSchemaView(QWidget& page, TDBDictionary& dictionary);
    void SelectSchema(const std::string& name);
    bool Validate() override;
    QComboBox* Schema;
    QCheckBox* ShowViews;
};

// The tables (and views when asked) of the schema.
class TSourceTableView : public TDataConvertView {
public:
    TSourceTableView(QWidget& page, TDBDictionary& dictionary);
    // Relists when either differs; the chosen table stays chosen when it is still listed.
    void SetSchema(const std::string& schema, bool showViews);
    void SelectTable(const std::string& name);
    bool Validate() override;
    QComboBox* Table;
    bool ShowingViews() const { return ShowViews; }

private:
    void ReloadTables();
    TDBDictionary& Dictionary;
    std::string Schema;
    bool ShowViews = false;
};

class TSourceQueryView : public TDataConvertView {
public:
    explicit TSourceQueryView(QWidget& page);
    bool Validate() override;
    QsciScintilla* Sql;
};

// The first rows of the source under its column names.
void FillSampleGrid(QTableWidget& grid, const TSourceOptions& source);

// The source database's dictionary; raises while the source is not logged on.
TDBDictionary& SourceDictionary();

class TSourceSchemaOptions;

// The schema of a table source or of a set of tables, and whether views are listed too.
class TSourceSchemaController : public TDataConvertController {
public:
    const char* ClassName() const override { return "TSourceSchemaController"; }
    TSourceSchemaOptions& Options() const;
    TSourceSchemaView& SchemaView() const;
    void UpdateModel() override;
    void UpdateView() override;

protected:
    void InitUI(QWidget& page) override;
};

class TSourceController : public TDataConvertController {
public:
    virtual TSourceOptions& SourceOptions() const = 0;
};

class TTableSourceController : public TSourceController {
public:
    TTableSourceController();
    ~TTableSourceController() override;
    void SetModel(TDataConvertModel* model) override;
    const char* ClassName() const override { return "TTableSourceController"; }
    TSourceOptions& SourceOptions() const override;

protected:
    void InitUIForSubControllers(QWidget& page) override;

private:
    class TTableController;
    void SchemaChanged();
    void TableChanged(QObject* sender);
    std::unique_ptr<TSourceSchemaController> Schema;
    std::unique_ptr<TTableController> Table;
};

class TQuerySourceController : public TSourceController {
public:
    TQuerySourceController();
    ~TQuerySourceController() override;
    void SetModel(TDataConvertModel* model) override;
    const char* ClassName() const override { return "TQuerySourceController"; }
    TSourceOptions& SourceOptions() const override;

protected:
    void InitUIForSubControllers(QWidget& page) override;

private:
    class TQueryController;
    std::unique_ptr<TQueryController> Query;
};

// Root of the source area: the source controller of the kind, and the sample grid of the page.
class T1ItemSourceSetController : public TDataConvertController {
public:
    explicit T1ItemSourceSetController(const std::string& kind);
    ~T1ItemSourceSetController() override;
    void SetModel(TDataConvertModel* model) override;
    const char* ClassName() const override { return "T1ItemSourceSetController"; }
    void UpdateView() override;
    TSourceSetOptions& SourceSet() const;

protected:
    void InitUIForSubControllers(QWidget& page) override;

private:
    void SourceChanged(QObject* sender);
    std::unique_ptr<TSourceController> Source;
    QTableWidget* Grid = nullptr;
};

} // namespace zandolin
