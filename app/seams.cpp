// SPDX-License-Identifier: Apache-2.0
#include "app/seams.h"

#include "app/save_dialog.h"

namespace pelloran {

Seams Seams::real() {
    Seams s;
    s.saveDialog = askSaveName;
    return s;
}

Seams& seams() {
    static Seams current = Seams::real();
    return current;
}

}  // namespace pelloran
