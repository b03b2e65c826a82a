/*
 * Binds the batch destination page to its options through a tree of controllers. The root owns a
 * schema container, which owns the destination schema controller and the load-type controller.
 * Each SetModel hands its child the matching part of its own options. A schema change travels up
 * through OnChange from the schema controller to the container and then to the root, each one
 * calling ViewChanged. The load-type controller raises no change; UpdateModel reads it.
 */
#include "wizard/UNItemDestControllers.h"

#include "session/UDestBatchDBOptions.h"
#include "session/UNItemDestSetOptions.h"
#include "session/USchemaContainOptions.h"
#include "wizard/UUIPackage.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>

namespace zandolin {

TDestBatchDBView::TDestBatchDBView(QWidget& page)
    : ConvertType(FindControl<QGroupBox>(page, "rgConvertType")),
      KeepNotNull(FindControl<QCheckBox>(page, "chkKeepNotNull")),
      KeepChecks(FindControl<QCheckBox>(page, "chkKeepChecks")),
      CopyViews(FindControl<QCheckBox>(page, "chkCopyViews")) {}

// The caption of the first checked radio button, with every '&' removed so that "&Append" reads as
// "Append"; an empty string when no button is checked.
std::string TDestBatchDBView::LoadType() const {
    for (QRadioButton* choice : ConvertType->findChildren<QRadioButton*>())
        if (choice->isChecked())
            return choice->text().remove('&').toStdString();
    return {};
}

// Checks each button whose caption, without its '&' marks, equals loadType; an empty or unknown
// type matches no button and so checks none.
void TDestBatchDBView::SelectLoadType(const std::string& loadType) {
    for (QRadioButton* choice : ConvertType->findChildren<QRadioButton*>())
        if (choice->text().remove('&').toStdString() == loadType)
            choice->setChecked(true);
}

TDestBatchDBOptions& TDestBatchDBController::Options() const {
    return ModelAs<TDestBatchDBOptions>(Model);
}

// View is the TDestBatchDBView that InitUI made, so the static_cast holds only after Init has run.
void TDestBatchDBController::UpdateModel() {
    auto& view = static_cast<TDestBatchDBView&>(*View);
    Options().LoadType = view.LoadType();
    Options().KeepNotNull = view.KeepNotNull->isChecked();
    Options().KeepChecks = view.KeepChecks->isChecked();
    Options().CopyViews = view.CopyViews->isChecked();
}

void TDestBatchDBController::UpdateView() {
    ShowSilently([this] {
        auto& view = static_cast<TDestBatchDBView&>(*View);
        view.SelectLoadType(Options().LoadType);
        view.KeepNotNull->setChecked(Options().KeepNotNull);
        view.KeepChecks->setChecked(Options().KeepChecks);
        view.CopyViews->setChecked(Options().CopyViews);
    });
}

// Only the schema child gets an OnChange handler, and it passes the sender on through ViewChanged;
// the load-type child has none.
TSchemaContainController::TSchemaContainController()
    : Schema(std::make_unique<TDestSchemaController>()), Batch(std::make_unique<TDestBatchDBController>()) {
    AddSubController(*Schema);
    AddSubController(*Batch);
    Schema->OnChange = [this](QObject* sender) { ViewChanged(sender); };
}

TSchemaContainController::~TSchemaContainController() = default;

TSchemaContainOptions& TSchemaContainController::Options() const {
    return ModelAs<TSchemaContainOptions>(Model);
}

// The base goes first so that Options() reads the new model, then each child gets its own part of
// the container options.
void TSchemaContainController::SetModel(TDataConvertModel* model) {
    TDataConvertController::SetModel(model);
    Schema->SetModel(&Options().GetSchemaOptions());
    Batch->SetModel(&Options().GetBatchOptions());
}

void TSchemaContainController::InitUIForSubControllers(QWidget& page) {
    Schema->Init(page);
    Batch->Init(page);
}

// The container's change is itself a forwarded schema change, and it goes on through ViewChanged.
TNItemDestSetController::TNItemDestSetController() : Container(std::make_unique<TSchemaContainController>()) {
    AddSubController(*Container);
    Container->OnChange = [this](QObject* sender) { ViewChanged(sender); };
}

TNItemDestSetController::~TNItemDestSetController() = default;

TNItemDestSetOptions& TNItemDestSetController::DestSet() const {
    return ModelAs<TNItemDestSetOptions>(Model);
}

void TNItemDestSetController::SetModel(TDataConvertModel* model) {
    TDataConvertController::SetModel(model);
    Container->SetModel(&DestSet().GetContainer());
}

} // namespace zandolin
