#include "app/seams.h"

#include <QFileDialog>

namespace pelloran {

Seams Seams::real() {
    Seams s;
    // Default title, no directory, file or filter; the dialog itself asks before an existing name
    // is taken (QFileDialog's default), and creates no file.
    s.saveDialog = [](QWidget* parent) { return QFileDialog::getSaveFileName(parent); };
    return s;
}

Seams& seams() {
    static Seams current = Seams::real();
    return current;
}

}  // namespace pelloran
