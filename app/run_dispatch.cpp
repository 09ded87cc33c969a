// SPDX-License-Identifier: Apache-2.0
#include "app/run_dispatch.h"

#include "app/threader.h"

namespace pelloran {

void runDispatch(const QLineEdit& field, const std::function<void(const QString&)>& operation) {
    operation(field.text());
    [[maybe_unused]] const Threader worker;
}

}  // namespace pelloran
