/*
 * Builds the "Map Fields" dialog and pairs it with a table field map controller, so that one
 * table's column map can be produced as text, either automatically or after the user edits it. The
 * constructor has the controller fill the dialog's grid, and it installs the controller's
 * validation as the dialog's OK check. DefaultMap and Edit both end in ReadBack. ReadBack pulls
 * the grid into the shared source and destination options, then writes those options out through
 * the map string translator.
 */
#include "wizard/UFieldsMapper.h"

#include "session/UFieldsMapStringTranslator.h"
#include "session/USourceOptions.h"
#include "session/UTableDestOptions.h"
#include "wizard/UFieldMapController.h"
#include "wizard/UPageControls.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zandolin {

TMapFieldsDlg::TMapFieldsDlg(QWidget* parent) : QDialog(parent) {
    setObjectName("TMapFieldsDlg");
    setWindowTitle("Map Fields");
    resize(620, 420);
    auto* layout = new QVBoxLayout(this);
    auto* fields = Named<QTableWidget>(this, "grdFields");
    fields->verticalHeader()->hide();
    layout->addWidget(fields, 1);
    QHBoxLayout* buttons = NewSelectButtons(this);
    auto* ok = Named<QPushButton>(this, "btnOK");
    ok->setText("OK");
    ok->setDefault(true);
    auto* cancel = Named<QPushButton>(this, "btnCancel");
    cancel->setText("Cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Overrides accept, so OK (or Enter on the default button) closes the dialog only when OnCheck
// passes. With no check installed, the dialog closes as usual.
void TMapFieldsDlg::accept() {
    if (!OnCheck || OnCheck())
        QDialog::accept();
}

TFieldsMapper::TFieldsMapper(TSourceOptions& source, TTableDestOptions& dest, QWidget* parent)
    : Source(source), Dest(dest), Dlg(std::make_unique<TMapFieldsDlg>(parent)),
      Controller(std::make_unique<TTableFieldMapController>(source, dest)) {
    // FieldView is read only after Init has bound the controller to this dialog; the five labels
    // name the grid's columns in order.
    Controller->Init(*Dlg);
    Controller->FieldView().Grid->setHorizontalHeaderLabels(
        {"Include", "Source Field", "Destination Field", "Date Format", "NULLIF"});
    // The check calls into the controller. The mapper owns the controller alongside the dialog,
    // and the dialog only calls the check while exec runs.
    Dlg->OnCheck = [this] { return Controller->Validate(); };
}

TFieldsMapper::~TFieldsMapper() = default;

std::string TFieldsMapper::DefaultMap() {
    // Rebuilding the grid from the current source gives the automatic map; ReadBack then turns it
    // into text.
    Controller->SourceChanged();
    return ReadBack();
}

bool TFieldsMapper::Edit(const std::string* stored, std::string& edited) {
    // A stored map is loaded into the source and destination options, and the grid is refreshed
    // from them. Without a stored map, the grid is rebuilt as in DefaultMap.
    if (stored) {
        TFieldsMapStringTranslator translator{&Source, &Dest};
        translator.Read(*stored);
        Controller->UpdateView();
    } else {
        Controller->SourceChanged();
    }
    // On Cancel, edited is left untouched and nothing is read back from the grid.
    if (Dlg->exec() != QDialog::Accepted)
        return false;
    edited = ReadBack();
    return true;
}

// A batch without an explicit column map converts every column of each table; leaving the
// selection on the shared source options would store one table's columns for all of them.
std::string TFieldsMapper::ReadBack() {
    // The grid must reach the options before Write, because the translator works only from the
    // options.
    Controller->UpdateModel();
    const std::string map = TFieldsMapStringTranslator{&Source, &Dest}.Write();
    Source.MapColumns = false;
    Source.ClearColumnSelection();
    return map;
}

} // namespace zandolin
