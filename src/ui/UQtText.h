#pragma once
// The core's texts in Qt's controls: UTF-8 std::string to QString, lists to item lists, and the text
// of a combo box in and out.

#include "base/UStringList.h"

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <string>
#include <string_view>

namespace zandolin {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline QStringList ToQStrings(const TStringList& list) {
    QStringList result;
    for (const std::string& item : list)
        result << ToQString(item);
    return result;
}

// Selects the item of that text; false (and no selection) when the list has none.
inline bool SelectText(QComboBox& combo, const std::string& text) {
    int index = combo.findText(ToQString(text), Qt::MatchExactly);
    combo.setCurrentIndex(index);
    return index >= 0;
}

inline std::string Text(const QComboBox& combo) {
    return combo.currentText().toStdString();
}

} // namespace zandolin
