#pragma once
// What the wizard tests share: statements on and rows of a real SQLite file, answers to a modal
// dialog of a given name, and the "Save Session" dialog answered with a file name.
#include "support/gui/TestApplication.h"
#include "ui/UFileNameEdit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

namespace zandolin::test {

inline void Exec(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    char* error = nullptr;
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    EXPECT_EQ(error, nullptr) << error;
    sqlite3_free(error);
    sqlite3_close(db);
}

// Every row of the query as "a|b|c" lines.
inline std::string Rows(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    std::string text;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int count, char** values, char**) {
            auto& result = *static_cast<std::string*>(out);
            for (int i = 0; i < count; ++i)
                result += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
            result += "\n";
            return 0;
        },
        &text, nullptr);
    sqlite3_close(db);
    return text;
}

// As AnswerNextModal, for the modal window of that name (the one before it may still be closing).
inline void AnswerModalNamed(const QString& name, std::function<void(QWidget*)> answer) {
    auto* poll = new QTimer(QCoreApplication::instance());
    poll->setObjectName("AnswerNextModal"); // cleared with the others' polls when a test ends
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name, answer] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal->objectName() != name)
            return;
        poll->stop();
        poll->deleteLater();
        answer(modal);
    });
    poll->start();
}

// The "Save Session" dialog that the next action opens, answered with the file name.
inline void AnswerSaveSession(const std::string& sessionFile) {
    AnswerNextModal([sessionFile](QWidget* dialog) {
        auto* name = dialog->findChild<TFileNameEdit*>("edtFileName");
        name->SetFileName(QString::fromStdString(sessionFile));
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnSave"), Qt::LeftButton);
    });
}

} // namespace zandolin::test
