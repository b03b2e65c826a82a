/*
 * Builds the widgets of three wizard pages in each page's work area: a source schema with its
 * table list, a destination schema with its existing tables and load options, and the item map.
 * Each constructor lays its controls out on Work(), gives every control an object name and ends by
 * adding the navigation buttons. No constructor keeps a pointer to a control, so after
 * construction the object names are the only way to reach them.
 */
#include "wizard/UBatchWizardPages.h"

#include "wizard/UPageControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>

namespace zandolin {

namespace {

// The label belongs to the work area. Making the grid its buddy lets the label's mnemonic (for
// example "&Tables") move the focus to the grid.
QLabel* NewGridLabel(QWidget* work, const char* name, const QString& caption, QWidget* grid) {
    auto* label = new QLabel(caption, work);
    label->setObjectName(name);
    label->setBuddy(grid);
    return label;
}

} // namespace

TSelectSourceDBSchemaDlg::TSelectSourceDBSchemaDlg(QWidget* parent)
    : TWizardDlg("SelectSourceDBSchemaDlg", parent) {
    // Zero margins keep the controls aligned with the edges of the work area.
    auto* grid = new QGridLayout(Work());
    grid->setContentsMargins(0, 0, 0, 0);
    auto* schema = Named<QComboBox>(Work(), "cbbSourceSchema");
    auto* showViews = Named<QCheckBox>(Work(), "chkShowViews");
    showViews->setText("Show &Views");
    AddRow(grid, 0, "lblSourceSchema", "&Schema", schema);
    // The check box sits in column 2 of the schema row, beside the combo box that AddRow puts
    // there.
    grid->addWidget(showViews, 0, 2);
    auto* tables = NewGrid(Work(), "grdTableList");
    tables->setHorizontalHeaderLabels({"Include", "Table"});
    tables->setRowCount(0);
    // Column 0 holds the Include marks at a fixed 56 pixels, and the table name column stretches
    // to fill the rest.
    tables->setColumnWidth(0, 56);
    tables->horizontalHeader()->setStretchLastSection(true);
    tables->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The label and the grid span all three columns (row, column 0, one row, three columns), so
    // the list runs the full width under the schema row.
    grid->addWidget(NewGridLabel(Work(), "lblTableList", "&Tables", tables), 1, 0, 1, 3);
    grid->addWidget(tables, 2, 0, 1, 3);
    grid->addLayout(NewSelectButtons(Work()), 3, 0, 1, 3);
    // Column 1, which holds the schema combo, takes any extra width, and row 2, the grid, takes
    // any extra height.
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    AddNavigationButtons();
    HideBackButton();
}

TSelectDestDBSchemaDlg::TSelectDestDBSchemaDlg(QWidget* parent)
    : TWizardDlg("SelectDestDBSchemaDlg", parent) {
    auto* grid = new QGridLayout(Work());
    grid->setContentsMargins(0, 0, 0, 0);
    auto* schema = Named<QComboBox>(Work(), "cbbDestSchema");
    AddRow(grid, 0, "lblDestSchema", "&Schema", schema);
    auto* tables = NewGrid(Work(), "grdTableList");
    // The single column is set before its header label is applied.
    tables->setColumnCount(1);
    tables->setRowCount(0);
    tables->setHorizontalHeaderLabels({"Table"});
    tables->horizontalHeader()->setStretchLastSection(true);
    grid->addWidget(NewGridLabel(Work(), "lblTableList", "Existing &tables", tables), 1, 0, 1, 2);
    grid->addWidget(tables, 2, 0, 1, 2);
    auto* importType = Named<QGroupBox>(Work(), "rgConvertType");
    importType->setTitle("Import Type");
    auto* choices = new QHBoxLayout(importType);
    // Each radio button's object name comes from its caption with "&" and spaces removed. For
    // example, "&Replace" becomes "rbConvertTypeReplace" and "Struct &Only" becomes
    // "rbConvertTypeStructOnly".
    for (const char* caption : {"&Replace", "A&ppend", "Struct &Only", "Re&fresh"}) {
        auto* choice = new QRadioButton(caption, importType);
        choice->setObjectName(QString("rbConvertType") + QString(caption).remove('&').remove(' '));
        choices->addWidget(choice);
    }
    // This lookup depends on the name derived above. Changing the Replace caption changes the
    // object name that this line needs.
    importType->findChild<QRadioButton*>("rbConvertTypeReplace")->setChecked(true);
    grid->addWidget(importType, 3, 0, 1, 2);
    auto* keepNotNull = Named<QCheckBox>(Work(), "chkKeepNotNull");
    keepNotNull->setText("Keep NOT N&ULL of the source");
    keepNotNull->setToolTip("Tables created from source tables keep the NOT NULL of the source's columns; "
                            "otherwise only key columns are NOT NULL");
    grid->addWidget(keepNotNull, 4, 0, 1, 2);
    auto* keepChecks = Named<QCheckBox>(Work(), "chkKeepChecks");
    keepChecks->setText("Keep C&HECK constraints of the source");
    keepChecks->setToolTip("Tables created from source tables keep the CHECK constraints that translate to "
                           "SQLite, except those added WITH NOCHECK or disabled; off by default, since the "
                           "source may hold rows that break a constraint it does not check");
    grid->addWidget(keepChecks, 5, 0, 1, 2);
    auto* copyViews = Named<QCheckBox>(Work(), "chkCopyViews");
    copyViews->setText("Create the schema's &views");
    copyViews->setToolTip("Into SQLite, each view of the source schema that translates is created after the "
                          "tables; the log names every other view with the reason");
    copyViews->setChecked(true); // as a batch that names no choice does
    grid->addWidget(copyViews, 6, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);
    AddNavigationButtons();
}

// The item grid gets stretch factor 1, so it takes all the extra height between its label and the
// select buttons.
TItemMapDlg::TItemMapDlg(QWidget* parent) : TWizardDlg("ItemMapDlg", parent) {
    auto* layout = new QVBoxLayout(Work());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tables = NewItemGrid(Work(), "grdTables");
    layout->addWidget(NewGridLabel(Work(), "lblTables", "&Tables", tables));
    layout->addWidget(tables, 1);
    layout->addLayout(NewSelectButtons(Work()));
    AddNavigationButtons();
}

} // namespace zandolin
