#pragma once
// What the logon window tests share: the application object (both sides' factories, the logon
// windows registered), the windows found by name, and answers to the modal boxes they open.

#include "db/UDBLogon.h"
#include "db/UDBObjectFactory.h"
#include "support/gui/TestApplication.h"
#include "ui/UDBLogonForm.h"

#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <stdlib.h>

namespace zandolin::test {

// Answers every modal window that opens while it lives with `answer` and records what it saw.
class TModalAnswers {
public:
    explicit TModalAnswers(std::function<void(QWidget* modal)> answer) : FAnswer(std::move(answer)) {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Poll(); });
        FTimer.start();
    }
    // The texts of the message boxes answered, and how many windows were answered.
    const QStringList& Texts() const { return FTexts; }
    int Count() const { return FCount; }

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->property("answered").toBool())
            return;
        modal->setProperty("answered", true);
        ++FCount;
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            FTexts << box->text();
        FAnswer(modal);
    }

    std::function<void(QWidget*)> FAnswer;
    QTimer FTimer;
    QStringList FTexts;
    int FCount = 0;
};

// Closes message boxes with their default button.
inline void CloseBox(QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        box->done(QMessageBox::Ok);
}

class LogonWindowTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-logonwin-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
        App = std::make_unique<TTestZandolin>();
    }
    void TearDown() override {
        App.reset();
        std::filesystem::remove_all(Folder);
        // Saved logons of one test must not show up in the next.
        std::filesystem::remove_all(std::string(getenv("XDG_CONFIG_HOME")));
    }

    std::string File(const std::string& name) const { return (Folder / name).string(); }
    TDBObjectFactory* Source() const { return App->GetSourceDBObjectFactory(); }
    TDBObjectFactory* Target() const { return App->GetDestDBObjectFactory(); }
    template <class TForm> TForm* FormOf(TDBObjectFactory* factory) const {
        auto* form = dynamic_cast<TForm*>(factory->GetLogon()->GetLogonForm());
        form->show();
        return form;
    }
    template <class TControl> static TControl* Control(QWidget* form, const char* name) {
        auto* control = form->findChild<TControl*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    std::filesystem::path Folder;
    std::unique_ptr<TTestZandolin> App;
};

} // namespace zandolin::test
