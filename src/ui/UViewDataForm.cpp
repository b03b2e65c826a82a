/*
 * A read-only data viewer: SetFactory gives a TUniQuery its connection and a chunk size of 50
 * rows. ShowData opens the SQL, runs the dialog modally and closes the query again. Rows reach the
 * grid through a TQueryResultModel that loads further chunks on demand, and the navigator moves
 * the current cell, loading rows as needed. A record count is shown only when the dictionary
 * allows counting for the statement and the count succeeds.
 */
#include "ui/UViewDataForm.h"

#include "base/UException.h"
#include "db/UDBDictionary.h"
#include "db/UDBObjectFactory.h"
#include "platform/uni/UUniQuery.h"
#include "ui/UHelp.h"
#include "ui/UIcons.h"
#include "ui/UQueryResultModel.h"
#include "ui/UWaitCursor.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace zandolin {

namespace {

// Rows per fetch, used both by the query and by the model.
constexpr int ChunkRows = 50;
// Pixels; columns measured wider than this are cut to it.
constexpr int MaxColumnWidth = 200;

} // namespace

TViewDataForm::TViewDataForm(QWidget* parent) : QDialog(parent), Query(std::make_unique<TUniQuery>()) {
    setObjectName("TViewDataForm");
    setWindowTitle("View Data");
    resize(760, 480);

    txtCount = new QLabel(this);
    txtCount->setObjectName("txtCount");
    grdData = new QTableView(this);
    grdData->setObjectName("grdData");
    grdData->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdData->setAlternatingRowColors(true);
    // Each row is the font's height plus 8 pixels.
    grdData->verticalHeader()->setDefaultSectionSize(grdData->fontMetrics().height() + 8);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName("btnClose");
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* top = new QHBoxLayout;
    top->addWidget(NewNavigator());
    top->addStretch();
    top->addWidget(txtCount);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grdData, 1);
    layout->addWidget(buttons);
    InstallHelpKey(this, "view_data.html");
}

TViewDataForm::~TViewDataForm() {
    // Deletes the model and closes the query while the grid and the query still exist.
    CloseQuery();
}

QToolBar* TViewDataForm::NewNavigator() {
    auto* navigator = new QToolBar(this);
    navigator->setObjectName("navData");
    navigator->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Without a theme icon the button shows a text arrow.
    auto add = [&](const char* name, const char* icon, const char* arrow, const char* hint, auto action) {
        QIcon image = ThemeIcon(icon);
        // Without an icon the action shows the arrow text; the tooltip always carries the hint.
        QAction* item = navigator->addAction(image, image.isNull() ? arrow : hint, this, action);
        item->setObjectName(name);
        item->setToolTip(hint);
    };
    add("actFirst", "go-first", "|<", "First record", [this] { MoveTo(0); });
    add("actPrior", "go-previous", "<", "Prior record",
        [this] { MoveTo(grdData->currentIndex().row() - 1); });
    add("actNext", "go-next", ">", "Next record", [this] { MoveTo(grdData->currentIndex().row() + 1); });
    add("actLast", "go-last", ">|", "Last record", [this] { MoveToLast(); });
    return navigator;
}

void TViewDataForm::SetFactory(TDBObjectFactory* factory) {
    Query->Close();
    Query->SetConnection(factory->GetConnection());
    // With FetchAll off, rows arrive in chunks of ChunkRows instead of all at once.
    Query->SpecificOptions().SetValue("FetchAll", "False");
    Query->SetFetchRows(ChunkRows);
    // The dictionary may be null; OpenQuery then never asks for a record count.
    Dictionary = factory->GetDictionary();
}

bool TViewDataForm::ShowData(const std::string& sql) {
    OpenQuery(sql);
    // Always returns true.
    exec();
    CloseQuery();
    return true;
}

void TViewDataForm::OpenQuery(const std::string& sql) {
    TWaitCursor wait;
    // Drops the previous model and query before the new statement is set.
    CloseQuery();
    Query->SetSQL(sql);
    Query->SetQueryRecCount(Dictionary && Dictionary->CanCountRecords(sql));
    Query->Open();
    // CountText must run before the model is made, because it sets CountedRows (-1 when unknown),
    // which the model receives.
    txtCount->setText(CountText());
    Model = new TQueryResultModel(*Query, CountedRows, ChunkRows, this);
    grdData->setModel(Model);
    NarrowWideColumns();
    // An empty result leaves no current cell.
    if (Model->rowCount() > 0)
        MoveTo(0);
}

// A count that fails turns counting off; the rows are shown all the same.
QString TViewDataForm::CountText() {
    // -1 stands for an unknown count until a count succeeds.
    CountedRows = -1;
    if (!Query->QueryRecCount())
        return {};
    try {
        CountedRows = Query->RecordCount();
    } catch (const Exception&) {
        // Counting stays off for this query after a failure.
        Query->SetQueryRecCount(false);
        return {};
    }
    return QString::number(CountedRows) + " Records";
}

void TViewDataForm::NarrowWideColumns() {
    grdData->resizeColumnsToContents();
    for (int column = 0; column < Model->columnCount(); ++column)
        if (grdData->columnWidth(column) > MaxColumnWidth)
            grdData->setColumnWidth(column, MaxColumnWidth);
}

void TViewDataForm::CloseQuery() {
    // The grid is detached before the model is deleted so it never points to a deleted model.
    grdData->setModel(nullptr);
    delete Model;
    Model = nullptr;
    Query->Close();
}

void TViewDataForm::MoveTo(int row) {
    if (!Model || Model->rowCount() == 0)
        return;
    // Chunks are fetched until the row exists or nothing is left; e.g. row 120 with 50 rows loaded
    // fetches twice, reaching 150.
    while (row >= Model->rowCount() && Model->canFetchMore({}))
        Model->fetchMore({});
    // Out-of-range rows are clamped to the loaded range; the current column is kept, or column 0
    // when there is no current cell.
    const QModelIndex cell = Model->index(std::clamp(row, 0, Model->rowCount() - 1),
                                          std::max(grdData->currentIndex().column(), 0));
    grdData->setCurrentIndex(cell);
    grdData->scrollTo(cell);
}

void TViewDataForm::MoveToLast() {
    if (!Model)
        return;
    TWaitCursor wait;
    // Loading every row can take long, hence the wait cursor; the last row is then the true last
    // row.
    Model->FetchAll();
    MoveTo(Model->rowCount() - 1);
}

} // namespace zandolin
