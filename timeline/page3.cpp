#include "timeline/page3.h"

namespace pelloran {

Page3::Page3(QWidget* parent) : Page(parent) {}

}  // namespace pelloran
