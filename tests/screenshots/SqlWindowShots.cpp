// SQL windows in the main window: the rows of a query, the result sets of a procedure call in tabs,
// the message of a failing query, and a long statement while it runs (Stop enabled).
#include "ScreenshotContext.h"
#include "ui/UConvertFormManager.h"
#include "ui/UMDIPager.h"
#include "ui/UMainForm.h"
#include "ui/USqlForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMdiSubWindow>

namespace zandolin {

namespace {

// Starts the text; with `wait` returns once the run has ended and the window has shown its rows
// (reading them to their end brings the result sets after them).
TSqlForm* OpenQuery(TMainForm& mainForm, const QString& sql, bool wait = true) {
    TDBConvertFormManager& manager = mainForm.FormManager();
    manager.NewSourceQuery("Source SQL Server:");
    auto* form = qobject_cast<TSqlForm*>(manager.Pager().Child(manager.ChildCount() - 1)->widget());
    form->SetSql(sql);
    QEventLoop loop;
    QObject::connect(form, &TSqlForm::RunFinished, &loop, &QEventLoop::quit);
    form->Run();
    if (!wait)
        return form;
    if (form->IsRunning())
        loop.exec();
    QElapsedTimer painted;
    painted.start();
    while (form->IsRunning() || painted.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
    OpenQuery(mainForm, "exec sp_executesql N'\n"
                        "  select CustomerId, [Full Name], City from dbo.Customers;\n"
                        "  select OrderId, CustomerId, OrderDate from dbo.Orders'");
    context.Shots.Save(&mainForm, "sql-window-results");
    OpenQuery(mainForm, "select OrderId, Customer, Items\nfrom dbo.[Order Total]");
    context.Shots.Save(&mainForm, "sql-window-error");
    TSqlForm* running = OpenQuery(mainForm, "WAITFOR DELAY '00:10:00'", false);
    context.Shots.Save(&mainForm, "sql-window-running");
    running->StopAndWait();
    mainForm.FormManager().CloseAll();
}

} // namespace zandolin
