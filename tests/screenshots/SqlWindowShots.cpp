// SQL windows in the main window: the rows of a query, the message of a failing one, and a long
// statement while it runs (Stop enabled).
#include "ScreenshotContext.h"
#include "ui/UConvertFormManager.h"
#include "ui/UMDIPager.h"
#include "ui/UMainForm.h"
#include "ui/USqlForm.h"

#include <QEventLoop>
#include <QMdiSubWindow>

namespace zandolin {

namespace {

// Starts the text; with `wait` returns once the run has ended.
TSqlForm* OpenQuery(TMainForm& mainForm, const QString& sql, bool wait = true) {
    TDBConvertFormManager& manager = mainForm.FormManager();
    manager.NewSourceQuery("Source SQL Server:");
    auto* form = qobject_cast<TSqlForm*>(manager.Pager().Child(manager.ChildCount() - 1)->widget());
    form->SetSql(sql);
    QEventLoop loop;
    QObject::connect(form, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
    form->Run();
    if (wait && form->IsRunning())
        loop.exec();
    return form;
}

} // namespace

void DrawSqlWindow(TScreenshotContext& context) {
    TMainForm& mainForm = context.MainForm;
    OpenQuery(mainForm, "-- the lines of every order\n"
                        "select l.OrderId, l.[Line No], p.Name, l.Quantity, l.[Unit Price]\n"
                        "from dbo.[Order Lines] l\n"
                        "join dbo.Products p on p.ProductId = l.ProductId\n"
                        "order by l.OrderId, l.[Line No]");
    context.Shots.Save(&mainForm, "sql-window-result");
    OpenQuery(mainForm, "select OrderId, Customer, Items\nfrom dbo.[Order Total]");
    context.Shots.Save(&mainForm, "sql-window-error");
    TSqlForm* running = OpenQuery(mainForm, "WAITFOR DELAY '00:10:00'", false);
    context.Shots.Save(&mainForm, "sql-window-running");
    running->StopAndWait();
    mainForm.FormManager().CloseAll();
}

} // namespace zandolin
