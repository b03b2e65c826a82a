/*
 * Tests of the wizard controller framework, driven through a combo-box controller bound to a model
 * that counts its refreshes. The fixture builds a dialog page named "SetTableDlg" holding one
 * editable combo "cbbValue", and controllers look that control up during Init. Parent and child
 * controllers append to one shared trace vector, so its order shows when each one saves or loads.
 * The tests check control lookup errors, silent view filling, the order of model refresh and
 * listener, nested event suspension, composite ordering and failure wrapping.
 */
#include "base/UException.h"
#include "session/UDataConvertModel.h"
#include "wizard/UDataConvertController.h"
#include "wizard/UUIPackage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zandolin {
namespace {

class TCountingModel : public TDataConvertModel {
public:
    void SaveToFile(std::string_view, std::string_view) const override {}
    void LoadFromFile(std::string_view, std::string_view) override {}
    bool IsSame(const TDataConvertModel&) const override { return true; }
    // Counts the framework's refreshes; the tests use this to show a refresh happens before the
    // OnChange listener runs and not at all without a listener.
    void Refresh() override { ++Refreshes; }
    std::string_view ClassName() const override { return "TCountingModel"; }
    int Refreshes = 0;
    std::string Value;
};

// A combo box bound to a model's value; records the order of its protocol steps.
class TComboController : public TDataConvertController {
public:
    // Trace is held by reference, so the fixture's vector must outlive the controller, and parent
    // and child write into the same sequence.
    TComboController(std::string name, std::vector<std::string>& trace)
        : Name(std::move(name)), Trace(trace) {}
    const char* ClassName() const override { return "TComboController"; }
    void UpdateModel() override {
        Trace.push_back("save " + Name);
        // The trace entry is written before the throw, so the failure test can show the child was
        // attempted and the parent never was.
        if (FailOnSave)
            throw Exception("the value is out of reach");
        Model()->Value = Combo->currentText().toStdString();
    }
    void UpdateView() override {
        Trace.push_back("load " + Name);
        // Filling the combo inside ShowSilently keeps its change signal from reaching OnChange;
        // the test expects no listener call after LoadSessionOptions.
        ShowSilently([this] { Combo->setCurrentText(QString::fromStdString(Model()->Value)); });
    }
    void Add(TDataConvertController& child) { AddSubController(child); }
    QComboBox* Combo = nullptr;
    bool ForwardToChildren = false;
    bool FailOnSave = false;

protected:
    // Finds the combo, which throws if it is missing, registers it under "OnChange" and sends each
    // text change to View->DoChange.
    void InitUI(QWidget& page) override {
        Combo = FindControl<QComboBox>(page, "cbbValue");
        View = std::make_unique<TDataConvertView>();
        View->RegisterEvent(Combo, "OnChange");
        QObject::connect(Combo, &QComboBox::currentTextChanged, Combo, [this] { View->DoChange(Combo); });
    }
    // The base version raises for a controller with children, so setting ForwardToChildren skips
    // it and the test initializes the child itself.
    void InitUIForSubControllers(QWidget& page) override {
        if (!ForwardToChildren)
            TDataConvertController::InitUIForSubControllers(page);
    }

private:
    // The downcast relies on SetModel having been given a TCountingModel, as it is in every test.
    TCountingModel* Model() const { return static_cast<TCountingModel*>(TDataConvertController::Model); }
    std::string Name;
    std::vector<std::string>& Trace;
};

class WizardFrameworkTest : public testing::Test {
protected:
    // The page name appears in lookup errors, and an editable combo accepts texts such as
    // "Customers" that are not in its list.
    WizardFrameworkTest() {
        Page.setObjectName("SetTableDlg");
        auto* combo = new QComboBox(&Page);
        combo->setObjectName("cbbValue");
        combo->setEditable(true);
    }
    QDialog Page;
    std::vector<std::string> Trace;
};

TEST_F(WizardFrameworkTest, MissingOrWrongControlsAreNamedOptionalOnesAreNot) {
    EXPECT_EQ(FindOptionalControl<QComboBox>(Page, "btnShowSourceTableData"), nullptr);
    try {
        FindControl<QComboBox>(Page, "cbbDestTable");
        FAIL() << "a missing control must raise";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Can not find 'cbbDestTable' in 'SetTableDlg'");
    }
    try {
        // Asks for the combo as a QCheckBox; the cast error names both the requested and the real
        // class.
        FindControl<QCheckBox>(Page, "cbbValue");
        FAIL() << "a control of another class must raise";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cast Error: QObject to QCheckBox, Real type: QComboBox");
    }
}

TEST_F(WizardFrameworkTest, FillingTheViewIsSilentAndAUserChangeReachesTheListenerAfterTheRefresh) {
    TCountingModel model;
    model.Value = "Orders";
    TComboController controller("root", Trace);
    controller.SetModel(&model);
    controller.Init(Page);
    int heard = 0;
    controller.OnChange = [&](QObject*) {
        EXPECT_EQ(model.Refreshes, 1) << "the model is refreshed before the listener hears";
        ++heard;
    };
    controller.LoadSessionOptions();
    EXPECT_EQ(controller.Combo->currentText(), "Orders");
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(model.Value, "Orders");

    // A user-like change saves "Customers" into the model, refreshes it once and reaches the
    // listener once.
    controller.Combo->setCurrentText("Customers");
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(model.Value, "Customers");

    controller.OnChange = nullptr;
    controller.Combo->setCurrentText("Lines");
    EXPECT_EQ(model.Refreshes, 1) << "nobody listens: no refresh";
}

TEST_F(WizardFrameworkTest, SuspendingTwiceAndResumingOnceRestoresTheFirstState) {
    TDataConvertView view;
    auto* combo = Page.findChild<QComboBox*>("cbbValue");
    view.RegisterEvent(combo, "OnChange");
    // Resuming without a prior suspend raises; after two suspends, one resume already unblocks the
    // signals.
    EXPECT_THROW(view.ResumeEvents(), Exception) << "never suspended";
    view.SuspendEvents();
    view.SuspendEvents();
    EXPECT_TRUE(combo->signalsBlocked());
    view.ResumeEvents();
    EXPECT_FALSE(combo->signalsBlocked());
}

TEST_F(WizardFrameworkTest, ChildrenSaveBeforeTheParentAndLoadAfterIt) {
    TCountingModel parentModel, childModel;
    TComboController parent("parent", Trace), child("child", Trace);
    parent.Add(child);
    parent.SetModel(&parentModel);
    child.SetModel(&childModel);
    try {
        // This first Init fails because ForwardToChildren is still false.
        parent.Init(Page);
        FAIL() << "a composite must hand the page to its children";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Should inherited InitUIForSubControllers for TComboController");
    }
    parent.ForwardToChildren = true;
    parent.Init(Page);
    child.Init(Page);
    parent.SaveSessionOptions();
    parent.LoadSessionOptions();
    EXPECT_EQ(Trace, (std::vector<std::string>{"save child", "save parent", "load parent", "load child"}));
}

TEST_F(WizardFrameworkTest, AFailureInsideAChildIsReportedAsCanNotSaveSession) {
    TCountingModel parentModel, childModel;
    TComboController parent("parent", Trace), child("child", Trace);
    parent.Add(child);
    parent.ForwardToChildren = true;
    parent.SetModel(&parentModel);
    child.SetModel(&childModel);
    parent.Init(Page);
    child.Init(Page);
    // FailOnSave is set after Init so that initialization still succeeds.
    child.FailOnSave = true;
    try {
        parent.SaveSessionOptions();
        FAIL() << "the failure must reach the caller";
    } catch (const Exception& e) {
        // The child's own message is replaced by this generic one.
        EXPECT_STREQ(e.what(), "Can not save session");
    }
    EXPECT_EQ(Trace, std::vector<std::string>{"save child"})
        << "the parent is not saved after a child failed";
}

} // namespace
} // namespace zandolin
