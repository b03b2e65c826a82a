#include "ui/UAccessibleComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>

namespace zandolin {

void TakeItemsSelectedWhileClosed(QComboBox* combo) {
    QAbstractItemView* list = combo->view();
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, combo,
                     [combo, list](const QItemSelection& selected) {
                         // while the list is open, the item is taken when it is chosen
                         if (list->isVisible() || selected.indexes().isEmpty())
                             return;
                         const int row = selected.indexes().first().row();
                         if (row != combo->currentIndex())
                             combo->setCurrentIndex(row);
                     });
}

} // namespace zandolin
