// The pages of the conversion wizards, filled as a user fills them, and the run's outcome.
#include "ScreenshotContext.h"
#include "db/UDBObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "session/UDestOptions.h"
#include "support/gui/TestApplication.h"
#include "ui/UFileNameEdit.h"
#include "wizard/UConvertWizard.h"
#include "wizard/USessionSaveDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <Qsci/qsciscintilla.h>
#include <QtTest/QTest>
#include <memory>

namespace zandolin {

namespace {

void Choose(QWidget& page, const char* combo, const QString& text) {
    auto* box = page.findChild<QComboBox*>(combo);
    // findText returns -1 for a missing text, and setCurrentIndex(-1) clears the box instead of
    // failing, so a wrong name shows an empty pick.
    box->setCurrentIndex(box->findText(text));
}

void Click(QWidget& page, const char* button) {
    // QTest sends a real left click, so the button reacts through its clicked signal, as it would
    // for a user.
    QTest::mouseClick(page.findChild<QPushButton*>(button), Qt::LeftButton);
}

// A destination table shaped like the sample's customers, so the column map has names to match.
void CreateTargetTable() {
    // IF NOT EXISTS lets the statement run again against a file that already has the table.
    TDestOptions::SideFactory()->GetConnection()->ExecSQL(
        "CREATE TABLE IF NOT EXISTS Customers (CustomerId INTEGER PRIMARY KEY, \"Full Name\" TEXT NOT NULL, "
        "Email TEXT, City TEXT, Country TEXT, Credit NUMERIC, IsActive INTEGER, CreatedAt TEXT)");
}

void DrawTableToTable(TScreenshotContext& context) {
    T1To1Wizard wizard("TableToTable");
    // Page indices depend on the wizard kind: this wizard has four pages, and TableSetToTableSet
    // has five.
    TWizardDlg& source = *wizard.Pages()[0];
    TWizardDlg& target = *wizard.Pages()[1];
    TWizardDlg& summary = *wizard.Pages()[2];
    TWizardDlg& convert = *wizard.Pages()[3];
    wizard.Start();
    Choose(source, "cbbSourceSchema", "dbo");
    Choose(source, "cbbSourceTable", "Customers");
    context.Shots.Save(&source, "wizard-table-source");
    Click(source, "btnNext");
    context.Shots.Save(&target, "wizard-table-target");
    // The update key is chosen after Upsert, so the second target picture shows both the load type
    // and its key.
    Choose(target, "cbbLoadType", "Upsert");
    Choose(target, "cbbUpdateKey", "CustomerId");
    context.Shots.Save(&target, "wizard-table-target-upsert");
    Click(target, "btnNext");
    // The log file goes to the scratch folder, so the conversion's log is deleted with it.
    summary.findChild<TFileNameEdit*>("edtLogFile")
        ->SetFileName(QString::fromStdString((context.Scratch / "customers.log").string()));
    context.Shots.Save(&summary, "wizard-summary");
    Click(summary, "btnNext");
    // The convert page is grabbed after Next on the summary, so it shows the run's outcome.
    context.Shots.Save(&convert, "wizard-convert");
    convert.hide();
}

void DrawQueryToTable(TScreenshotContext& context) {
    T1To1Wizard wizard("QueryToTable");
    TWizardDlg& source = *wizard.Pages()[0];
    wizard.Start();
    source.findChild<QsciScintilla*>("edtSql")->setText(
        "select CustomerId, [Full Name], City\nfrom dbo.Customers\nwhere Country <> 'JP'");
    // Get Fields runs after the SQL text is set, so the picture shows the fields of that query.
    Click(source, "btnGetFields");
    context.Shots.Save(&source, "wizard-query-source");
    source.hide();
}

// Checks exactly the named tables of the set source page.
void ChooseTables(QWidget& page, const QStringList& tables) {
    auto* grid = page.findChild<QTableWidget*>("grdTableList");
    // Column 0 holds the check box and column 1 the table name. Every row is set, and any row not
    // named ends up unchecked.
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->item(row, 0)->setCheckState(tables.contains(grid->item(row, 1)->text()) ? Qt::Checked
                                                                                      : Qt::Unchecked);
}

void SetLogFile(QWidget& summary, TScreenshotContext& context, const char* name) {
    summary.findChild<TFileNameEdit*>("edtLogFile")
        ->SetFileName(QString::fromStdString((context.Scratch / name).string()));
}

// "Map Fields" of the table that exists, shown while the map page waits for it.
void DrawMapFields(TScreenshotContext& context, QWidget& map) {
    // The timer is parented to the map page, so it is deleted with the page. It polls every 10 ms
    // because the click below opens a modal dialog and blocks; the timer still fires inside that
    // dialog's event loop.
    auto* poll = new QTimer(&map);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &context] {
        QWidget* dialog = QApplication::activeModalWidget();
        // Other modal widgets are ignored, and polling stops only once the Map Fields dialog is
        // the active modal window.
        if (!dialog || dialog->objectName() != "TMapFieldsDlg")
            return;
        poll->stop();
        context.Shots.Save(dialog, "wizard-batch-map-fields");
        // Rejecting closes the dialog without applying any change to the map, so the click below
        // returns.
        static_cast<QDialog*>(dialog)->reject();
    });
    poll->start(10);
    auto* grid = map.findChild<QTableView*>("grdTables");
    // Column 1 holds the table name. A click on column 3 of each Customers row opens Map Fields
    // for that row.
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (grid->model()->index(row, 1).data().toString() == "Customers")
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(row, 3)).center());
}

void DrawTablesToTables(TScreenshotContext& context) {
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizard("TableSetToTableSet");
    TWizardDlg& source = *wizard->Pages()[0];
    TWizardDlg& target = *wizard->Pages()[1];
    TWizardDlg& map = *wizard->Pages()[2];
    TWizardDlg& summary = *wizard->Pages()[3];
    TWizardDlg& convert = *wizard->Pages()[4];
    wizard->Start();
    // Four tables are checked; any other table in the list stays unchecked.
    ChooseTables(source, {"Customers", "Products", "Orders", "Order Lines"});
    context.Shots.Save(&source, "wizard-batch-source");
    Click(source, "btnNext");
    context.Shots.Save(&target, "wizard-batch-target");
    Click(target, "btnNext");
    context.Shots.Save(&map, "wizard-batch-map");
    DrawMapFields(context, map);
    Click(map, "btnNext");
    SetLogFile(summary, context, "batch.log");
    context.Shots.Save(&summary, "wizard-batch-summary");
    Click(summary, "btnNext");
    context.Shots.Save(&convert, "wizard-batch-convert");
    convert.hide();
}

void DrawSimilarTables(TScreenshotContext& context) {
    std::unique_ptr<TConvertWizard> wizard = NewConvertWizard("TableSetToTable");
    TWizardDlg& source = *wizard->Pages()[0];
    TWizardDlg& target = *wizard->Pages()[1];
    TWizardDlg& summary = *wizard->Pages()[2];
    TWizardDlg& convert = *wizard->Pages()[3];
    wizard->Start();
    ChooseTables(source, {"Orders"});
    context.Shots.Save(&source, "wizard-similar-source");
    Click(source, "btnNext");
    // A single destination table is picked for the checked source tables, and its load type is
    // Replace.
    Choose(target, "cbbDestTable", "Orders");
    Choose(target, "cbbLoadType", "Replace");
    context.Shots.Save(&target, "wizard-similar-target");
    Click(target, "btnNext");
    SetLogFile(summary, context, "orders.log");
    context.Shots.Save(&summary, "wizard-similar-summary");
    Click(summary, "btnNext");
    context.Shots.Save(&convert, "wizard-similar-convert");
    convert.hide();
}

void DrawSessionSave(TScreenshotContext& context) {
    TSessionSaveDlg dialog;
    // The label text is set by hand, and its & marks the mnemonic letter.
    dialog.findChild<QLabel*>("lblFileName")->setText("&Save Session (Customers)");
    dialog.findChild<TFileNameEdit*>("edtFileName")
        ->SetFileName(QString::fromStdString((context.Scratch / "customers.uld").string()));
    context.Shots.Save(&dialog, "wizard-save-session");
}

} // namespace

void DrawWizards(TScreenshotContext& context) {
    // A target file of its own, so the column map shows the sample's customers whatever the other
    // groups left in the shared one.
    context.App.LogonBothSides(context.Server, (context.Scratch / "wizard-target.db").string());
    // The table must exist before the wizards start, so their target pages and column map can find
    // it.
    CreateTargetTable();
    DrawTableToTable(context);
    DrawQueryToTable(context);
    DrawTablesToTables(context);
    DrawSimilarTables(context);
    DrawSessionSave(context);
}

} // namespace zandolin
