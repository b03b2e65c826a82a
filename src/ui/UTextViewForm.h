#pragma once
// The text viewer of the result grid ("Text"): the whole of a long text or binary value.

#include <QDialog>

namespace zandolin {

class TTextViewForm : public QDialog {
    Q_OBJECT
public:
    TTextViewForm(const QString& text, QWidget* parent);
};

} // namespace zandolin
