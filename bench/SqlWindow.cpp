// How the SQL window copes with a large result: the time from Run to the first painted rows, the time
// to scroll to the last row, and the peak memory of the process, for "select * from TABLE" on the
// source (test SQL Server) or the target (a SQLite file).
//
//   zandolin-bench-sqlwindow fill SQLITE_FILE TABLE ROWS
//       makes TABLE in the SQLite file with ROWS generated rows of the same columns as bench.sql
//   zandolin-bench-sqlwindow source|target TABLE PORT USER PASSWORD DATABASE SQLITE_FILE
//       prints "seconds-to-first-rows seconds-to-last-row peak-MB rows"
#include "base/UDebugHelper.h"
#include "base/ULog.h"
#include "base/UStringList.h"
#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "support/gui/TestApplication.h"
#include "ui/UQueryResultModel.h"
#include "ui/USqlForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>
#include <cstdio>
#include <sqlite3.h>
#include <string>
#include <sys/resource.h>

namespace zandolin {
namespace {

int Fill(const std::string& file, const std::string& table, const std::string& rows) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK)
        return 1;
    std::string sql =
        "pragma journal_mode = off; pragma synchronous = off; drop table if exists " + table +
        "; create table " + table +
        " (Id integer primary key, Big bigint, Amount numeric, Name nvarchar(50), Note varchar(200), "
        "Stamp datetime, Flag bit, Ratio float, Guid text, Bytes blob);"
        "with recursive n(i) as (select 1 union all select i + 1 from n where i < " +
        rows + ") insert into " + table +
        " select i, 9007199200000000 + i, i + (i % 10000) / 10000.0, 'Name ' || i, "
        "case when i % 7 = 0 then null else 'A note of row ' || i end, "
        "printf('2024-1%d-1%d %02d:%02d:%02d.%07d', i % 3, i % 10, i % 24, i % 60, i % 59, i % 10000000), "
        "i % 2, i * 0.25e-3, printf('6F9619FF-8B86-D011-B42D-%012d', i), randomblob(8) from n;";
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    if (error)
        std::fprintf(stderr, "%s\n", error);
    sqlite3_free(error);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

// Notes the first paint of the grid after Run.
class TFirstPaint : public QObject {
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            Painted = true;
        return QObject::eventFilter(watched, event);
    }
};

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

int Measure(char** argv) {
    std::string side = argv[1], table = argv[2];
    test::TTestZandolin app;
    app.GetSourceDBObjectFactory()->GetLogon()->LogonByCmd(
        TStringList{"mssql_server=127.0.0.1", std::string("mssql_port=") + argv[3],
                    std::string("mssql_database=") + argv[6], std::string("mssql_username=") + argv[4],
                    std::string("mssql_password=") + argv[5], "mssql_auth=SQL Server Authentication"});
    app.GetDestDBObjectFactory()->GetLogon()->LogonByCmd(
        TStringList{std::string("sqlite_database=") + argv[7]});

    TSqlForm form;
    form.SetDatabase(side == "source" ? app.GetSourceDBObjectFactory() : app.GetDestDBObjectFactory());
    form.resize(1000, 700);
    form.show();
    QApplication::processEvents();
    auto* grid = form.findChild<QTableView*>("SqlGrid");
    TFirstPaint paint;
    grid->viewport()->installEventFilter(&paint);
    form.SetSql(QString::fromStdString("select * from " + table));

    QElapsedTimer clock;
    clock.start();
    form.Run();
    while (!paint.Painted)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    double first = static_cast<double>(clock.nsecsElapsed()) / 1e9;

    TQueryResultModel* model = form.ResultModel();
    if (!model) {
        std::fprintf(stderr, "no result\n");
        return 1;
    }
    // as a user who drags the scroll bar to the end, or presses Ctrl+End, until no more rows come
    // (rows far below those read come in the background)
    int rows = -1;
    while (rows != model->rowCount() || model->canFetchMore({}) || model->IsReading() ||
           model->FetchedRows() < model->rowCount()) {
        rows = model->rowCount();
        grid->scrollToBottom();
        QApplication::processEvents();
    }
    model->data(model->index(model->rowCount() - 1, 0));
    double last = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("%.3f %.3f %.1f %d\n", first, last, PeakMegabytes(), model->rowCount());
    return 0;
}

} // namespace
} // namespace zandolin

int main(int argc, char** argv) {
    if (argc == 5 && std::string(argv[1]) == "fill")
        return zandolin::Fill(argv[2], argv[3], argv[4]);
    if (argc != 8) {
        std::fprintf(stderr,
                     "zandolin-bench-sqlwindow source|target TABLE PORT USER PASSWORD DATABASE FILE\n");
        return 2;
    }
    zandolin::TLog::GetLogger();
    QApplication application(argc, argv);
    return zandolin::Measure(argv);
}
