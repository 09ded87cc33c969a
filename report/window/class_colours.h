// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QColor>
#include <QString>

#include "report/stored_record.h"

namespace report {

// Each class's colour in the charts and the totals: green, grey and red, dark enough to read on
// white.
inline QColor classColour(Sentiment s) {
    switch (s) {
        case Sentiment::positive:
            return {46, 125, 50};
        case Sentiment::neutral:
            return {120, 144, 156};
        case Sentiment::negative:
            break;
    }
    return {198, 40, 40};
}

inline QString classTitle(Sentiment s) {
    return QString::fromUtf8(className(s).data(), static_cast<qsizetype>(className(s).size()));
}

}  // namespace report
