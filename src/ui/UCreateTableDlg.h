#pragma once
// "Create Table": the table designer. Editable, it creates a table through the table creator and
// reports the outcome with the statements in "Sql Message"; read-only, it shows an existing table's
// structure. The SQL view shows the statements the design makes without running them.

#include "schema/UCreateTableCommand.h"
#include "schema/UTableDesign.h"

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QToolButton;
class QsciScintilla;

namespace zandolin {

class TColumnGridModel;
class TDesignGridModel;
class TForeignKeyGridModel;
class TIndexGridModel;
class TPickListDelegate;
class TSqlMessageForm;

class TCreateTableDlg : public QDialog, public TCreateTableDialog {
    Q_OBJECT
public:
    explicit TCreateTableDlg(QWidget* parent = nullptr);
    ~TCreateTableDlg() override;

    // Hides the insert and delete buttons; OK only closes.
    void SetReadOnly();
    bool IsReadOnly() const { return ReadOnly; }

    void SetTableCreator(TTableCreator* creator) override;
    void SetDictionary(TDBDictionary* dictionary) override;
    void SetSchema(std::string_view name);
    void SetTableName(std::string_view name) override;
    std::string GetTableName() const;
    void SetColumns(const TStringList* columns) override { Columns = columns; }
    void FillFromColumns() override;
    void FillFromTableInfo(TTableInfo& info) override;
    void ShowModal() override;
    bool GetResult() const override { return Result; }

    const TTableDesign& GetDesign() const { return Design; }
    TSqlMessageForm& GetSqlMessageForm() const { return *SqlMessage; }

private:
    QWidget* NewHeader();
    QWidget* NewColumnsPage();
    QWidget* NewIndexesPage();
    QWidget* NewForeignKeysPage();
    QWidget* NewButtons();
    QTableView* NewGrid(QWidget* parent, const char* name, TDesignGridModel* model);
    QToolButton* NewGridButton(QWidget* parent, const char* name, const char* hint, const char* icon);

    void AfterFill();
    void FieldTypeModeChanged(int index);
    void InsertRow(QTableView* grid, TDesignGridModel* model);
    void DeleteRow(QTableView* grid, TDesignGridModel* model, const char* noSelectionMessage);
    void ShowSqlView();
    void ShowFormView();
    void OkClicked();
    bool CreateDesignedTable(std::string& error);
    void ShowProblem(const TDesignProblem& problem);
    void FocusCell(QTableView* grid, int row, int column);
    void FinishEditing();
    std::string GetSchemaText() const;

    bool ReadOnly = false;
    bool Result = false;
    TTableCreator* TableCreator = nullptr;
    const TStringList* Columns = nullptr;
    TTableDesign Design;
    // The description the creator built last; the creator keeps a pointer to it.
    std::unique_ptr<TTableInfo> Gathered;
    std::unique_ptr<TSqlMessageForm> SqlMessage;

    QLabel* lblSchema = nullptr;
    QComboBox* cbbSchema = nullptr;
    QLineEdit* edtTableName = nullptr;
    QComboBox* cbbFieldTypeMode = nullptr;
    QStackedWidget* pnlViews = nullptr;
    QTabWidget* pcTable = nullptr;
    QTableView* grdColumns = nullptr;
    QTableView* grdIndexes = nullptr;
    TColumnGridModel* ColumnModel = nullptr;
    TIndexGridModel* IndexModel = nullptr;
    QTableView* grdForeignKeys = nullptr;
    TForeignKeyGridModel* ForeignKeyModel = nullptr;
    TPickListDelegate* TypeDelegate = nullptr;
    QToolButton* btnChangeView = nullptr;
    QsciScintilla* synSql = nullptr;
    QList<QToolButton*> EditButtons;
};

} // namespace zandolin
