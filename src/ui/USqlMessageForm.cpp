/*
 * Builds the "Sql Message" dialog: a wrapped message label that can be selected with the mouse,
 * above a read-only SQL viewer, with a single Close button. The constructor lays out the parts,
 * and SetSql and SetMessage fill them afterwards. The viewer and its text conversion are free
 * functions declared in the header.
 */
#include "ui/USqlMessageForm.h"

#include "ui/UHelp.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

namespace zandolin {

// The lexer is parented to the editor, so it goes with it. Setting both the default font and the
// font for every style puts all highlighted text in the system fixed-width font. Zero widths for
// margins 0 and 1 hide both margins, and no wrapping keeps each statement line whole.
QsciScintilla* NewSqlViewer(QWidget* parent, const char* name) {
    auto* editor = new QsciScintilla(parent);
    editor->setObjectName(name);
    auto* lexer = new QsciLexerSQL(editor);
    const QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    lexer->setDefaultFont(font);
    lexer->setFont(font);
    editor->setLexer(lexer);
    editor->setReadOnly(true);
    editor->setMarginWidth(0, 0);
    editor->setMarginWidth(1, 0);
    editor->setWrapMode(QsciScintilla::WrapNone);
    return editor;
}

// The UTF-8 bytes are decoded first, then each "\r\n" pair becomes "\n": "a;\r\nb;" shows as the
// two lines "a;" and "b;".
QString SqlViewerText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).replace("\r\n", "\n");
}

TSqlMessageForm::TSqlMessageForm(QWidget* parent) : QDialog(parent) {
    setObjectName("TSqlMessageForm");
    setWindowTitle("Sql Message");
    resize(560, 340);

    txtMessage = new QLabel(this);
    txtMessage->setObjectName("txtMessage");
    txtMessage->setWordWrap(true);
    txtMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    edtSql = NewSqlViewer(this, "edtSql");

    // Close is the only button. Its rejected signal ends the dialog through reject, and setDefault
    // lets Enter press it.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* close = buttons->button(QDialogButtonBox::Close);
    close->setObjectName("btnClose");
    close->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtMessage);
    layout->addWidget(edtSql, 1);
    layout->addWidget(buttons);
    close->setFocus();
    InstallHelpKey(this, "sql_message.html");
}

void TSqlMessageForm::SetSql(std::string_view text) {
    edtSql->setText(SqlViewerText(text));
}

void TSqlMessageForm::SetMessage(std::string_view text, bool isError) {
    txtMessage->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    // Plain text keeps the theme's colour, black on the usual light background.
    txtMessage->setStyleSheet(isError ? "color: red;" : QString());
}

} // namespace zandolin
