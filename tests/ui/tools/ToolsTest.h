#pragma once
// What the periphery's window tests share: a private folder, a desktop that records what it was
// asked to open instead of starting a program, and the text of the next message box.

#include "support/gui/TestApplication.h"
#include "ui/UDesktop.h"

#include <QMessageBox>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace zandolin::test {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

class ToolsTest : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zandolin-tools-XXXXXX").string();
        Folder = mkdtemp(pattern.data());
        PreviousOpener = SetDesktopOpener([this](const QUrl& url) {
            Opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        SetDesktopOpener(PreviousOpener);
        std::filesystem::remove_all(Folder);
    }

    std::string File(const std::string& name) const { return (Folder / name).string(); }

    // Answers the next message box with its default button and keeps its text.
    void AnswerNextMessageBox() {
        AnswerNextModal([this](QWidget* dialog) {
            MessageTexts.push_back(MessageBoxText(dialog));
            if (auto* box = qobject_cast<QMessageBox*>(dialog))
                box->done(QMessageBox::Ok);
            else
                dialog->close();
        });
    }

    std::filesystem::path Folder;
    std::vector<QUrl> Opened;
    std::vector<QString> MessageTexts;
    TDesktopOpener PreviousOpener;
};

} // namespace zandolin::test
