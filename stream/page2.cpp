#include "stream/page2.h"

namespace pelloran {

Page2::Page2(QWidget* parent) : Page(parent) {}

}  // namespace pelloran
