#pragma once
// "Sql Message": the outcome of a table creation with the statements that were run.

#include <QDialog>
#include <string_view>

class QLabel;
class QsciScintilla;

namespace zandolin {

class TSqlMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TSqlMessageForm(QWidget* parent = nullptr);

    void SetSql(std::string_view text);
    // An error is shown in red.
    void SetMessage(std::string_view text, bool isError);

private:
    QLabel* txtMessage;
    QsciScintilla* edtSql;
};

// A read-only SQL editor with highlighting in a fixed-width font.
QsciScintilla* NewSqlViewer(QWidget* parent, const char* name);
// The text for the editor: statements joined by "\r\n" shown with plain line ends.
QString SqlViewerText(std::string_view text);

} // namespace zandolin
