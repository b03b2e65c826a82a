// The pages of the conversion wizards, filled as a user fills them, and the run's outcome.
#include "ScreenshotContext.h"
#include "db/UDBObjectFactory.h"
#include "platform/uni/UUniConnection.h"
#include "session/UDestOptions.h"
#include "support/gui/TestApplication.h"
#include "ui/UFileNameEdit.h"
#include "wizard/UConvertWizard.h"
#include "wizard/USessionSaveDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <Qsci/qsciscintilla.h>
#include <QtTest/QTest>

namespace zandolin {

namespace {

void Choose(QWidget& page, const char* combo, const QString& text) {
    auto* box = page.findChild<QComboBox*>(combo);
    box->setCurrentIndex(box->findText(text));
}

void Click(QWidget& page, const char* button) {
    QTest::mouseClick(page.findChild<QPushButton*>(button), Qt::LeftButton);
}

// A destination table shaped like the sample's customers, so the column map has names to match.
void CreateTargetTable() {
    TDestOptions::SideFactory()->GetConnection()->ExecSQL(
        "CREATE TABLE IF NOT EXISTS Customers (CustomerId INTEGER PRIMARY KEY, \"Full Name\" TEXT NOT NULL, "
        "Email TEXT, City TEXT, Country TEXT, Credit NUMERIC, IsActive INTEGER, CreatedAt TEXT)");
}

void DrawTableToTable(TScreenshotContext& context) {
    T1To1Wizard wizard("TableToTable");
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
    Choose(target, "cbbLoadType", "Upsert");
    Choose(target, "cbbUpdateKey", "CustomerId");
    context.Shots.Save(&target, "wizard-table-target-upsert");
    Click(target, "btnNext");
    summary.findChild<TFileNameEdit*>("edtLogFile")
        ->SetFileName(QString::fromStdString((context.Scratch / "customers.log").string()));
    context.Shots.Save(&summary, "wizard-summary");
    Click(summary, "btnNext");
    context.Shots.Save(&convert, "wizard-convert");
    convert.hide();
}

void DrawQueryToTable(TScreenshotContext& context) {
    T1To1Wizard wizard("QueryToTable");
    TWizardDlg& source = *wizard.Pages()[0];
    wizard.Start();
    source.findChild<QsciScintilla*>("edtSql")->setText(
        "select CustomerId, [Full Name], City\nfrom dbo.Customers\nwhere Country <> 'JP'");
    Click(source, "btnGetFields");
    context.Shots.Save(&source, "wizard-query-source");
    source.hide();
}

void DrawSessionSave(TScreenshotContext& context) {
    TSessionSaveDlg dialog;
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
    CreateTargetTable();
    DrawTableToTable(context);
    DrawQueryToTable(context);
    DrawSessionSave(context);
}

} // namespace zandolin
