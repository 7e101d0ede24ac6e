#include "theme/fixed_colors.h"

namespace tamrivel {

const FixedColors& FixedColors::light() {
    static const FixedColors* colors = new FixedColors(false);
    return *colors;
}

const FixedColors& FixedColors::dark() {
    static const FixedColors* colors = new FixedColors(true);
    return *colors;
}

}  // namespace tamrivel
