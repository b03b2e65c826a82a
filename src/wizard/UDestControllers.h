#pragma once
// The destination area of a single table: schema, table, load type and update key. A change of the
// table re-reads its structure and starts the destination-changed cascade.
#include "wizard/UDataConvertController.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QTableWidget;
class QToolButton;

namespace zandolin {

class TDBDictionary;
class TDestSetOptions;
class TSourceOptions;
class TTableInfo;
class TTableDestOptions;

// The target database's dictionary; raises while the target is not logged on.
TDBDictionary& DestDictionary();

// What the update key list offers for a table: its primary key, then each unique index (several
// columns joined by ","), then each column on its own.
QStringList KeyChoices(const TTableInfo& info);

class TDestSchemaOptions;

// The schema combo box; on a batch page also the list of the schema's tables, which follows it.
class TDestSchemaView : public TDataConvertView {
public:
    TDestSchemaView(QWidget& page, TDBDictionary& dictionary);
    void SelectSchema(const std::string& name);
    QComboBox* Schema;
    QTableWidget* Tables; // optional

private:
    void ListTables();
    TDBDictionary& Dictionary;
};

class TDestSchemaController : public TDataConvertController {
public:
    const char* ClassName() const override { return "TDestSchemaController"; }
    TDestSchemaOptions& Options() const;
    TDestSchemaView& SchemaView() const;
    void UpdateModel() override;
    void UpdateView() override;

protected:
    void InitUI(QWidget& page) override;
};

// Root of a destination area: told when the conversion's source changed.
class TDestSetController : public TDataConvertController {
public:
    virtual void SourceChanged(TSourceOptions& source) { (void)source; }
    // The conversion's source from the start, before any change of it ("New..." designs from it).
    virtual void BindSource(TSourceOptions& source) { (void)source; }
};

class TDestTableView : public TDataConvertView {
public:
    TDestTableView(QWidget& page, TDBDictionary& dictionary);
    void SetSchema(const std::string& schema);
    const std::string& GetSchema() const { return Schema; }
    void SelectTable(const std::string& name);
    void SelectLoadType(const std::string& loadType);
    void SelectUpdateKey(const std::string& key);
    void RefreshTables();
    bool Validate() override;
    // "Create New Table": shows the designer; true when a table was created.
    std::function<bool()> OnCreateTable;
    // The key choices for a table the run creates (from its source).
    std::function<QStringList()> SourceKeys;
    QComboBox* Table;
    QComboBox* LoadType;
    QComboBox* UpdateKey;
    QCheckBox* KeepNotNull;

private:
    void TableChanged();
    void ReloadUpdateKeys();
    void LoadTypeChanged();
    void CreateTableClicked();
    TDBDictionary& Dictionary;
    QLabel* UpdateKeyLabel;
    std::string Schema;
    QString ChangedTable; // the table the last change was raised for
};

class TTableDestController : public TDataConvertController {
public:
    TTableDestController();
    ~TTableDestController() override;
    void SetModel(TDataConvertModel* model) override;
    const char* ClassName() const override { return "TTableDestController"; }
    TTableDestOptions& Options() const;
    // Chooses the destination table named like the source, when there is one.
    void SourceChanged(TSourceOptions& source);
    void BindSource(TSourceOptions& source) { Source = &source; }

protected:
    void InitUIForSubControllers(QWidget& page) override;

private:
    class TTableController;
    void SchemaChanged();
    bool CreateTable();
    QStringList SourceKeyChoices() const;
    std::unique_ptr<TDestSchemaController> Schema;
    TSourceOptions* Source = nullptr; // the conversion's source, once chosen
    std::unique_ptr<TTableController> Table;
};

// Root of the destination area of the one-to-one wizards.
class T1ItemDestSetController : public TDestSetController {
public:
    T1ItemDestSetController();
    ~T1ItemDestSetController() override;
    void SetModel(TDataConvertModel* model) override;
    const char* ClassName() const override { return "T1ItemDestSetController"; }
    void SourceChanged(TSourceOptions& source) override { Dest->SourceChanged(source); }
    void BindSource(TSourceOptions& source) override { Dest->BindSource(source); }
    TTableDestController& GetDestController() const { return *Dest; }

protected:
    void InitUIForSubControllers(QWidget& page) override { Dest->Init(page); }

private:
    std::unique_ptr<TTableDestController> Dest;
};

} // namespace zandolin
