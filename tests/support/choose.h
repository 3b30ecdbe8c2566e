#pragma once

#include <QComboBox>

namespace test_support {

// Selects an item as the user does: the selection handler runs.
inline void choose(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace test_support
