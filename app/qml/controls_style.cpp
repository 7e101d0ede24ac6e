#include "controls_style.h"

#include <QQuickStyle>
#include <QtGlobal>

namespace tamrivel {

void useAppControlsStyle() {
    if (!qEnvironmentVariableIsSet("QT_QUICK_CONTROLS_MATERIAL_VARIANT"))
        qputenv("QT_QUICK_CONTROLS_MATERIAL_VARIANT", "Dense");
    QQuickStyle::setStyle(QStringLiteral("Material"));
}

}  // namespace tamrivel
