#include "app_icon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include "services/device/assets.h"

namespace tamrivel {

namespace {
QByteArray iconSource(const QString& name) {
    static QHash<QString, QByteArray> cache;
    auto it = cache.find(name);
    if (it != cache.end()) return *it;
    static const QRegularExpression safe(QStringLiteral("^[a-z0-9_]+$"));
    QByteArray source;
    if (safe.match(name).hasMatch()) {
        QFile file(assetPath(QStringLiteral("icons/ui/") + name + QStringLiteral(".svg")));
        if (file.open(QIODevice::ReadOnly)) source = file.readAll();
    }
    cache.insert(name, source);
    return source;
}
}  // namespace

AppIcon::AppIcon(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setImplicitSize(24, 24);
    setAntialiasing(true);
}

void AppIcon::setName(const QString& name) {
    if (name == m_name) return;
    const bool wasValid = valid();
    m_name = name;
    m_svg = iconSource(name);
    emit nameChanged();
    if (valid() != wasValid) emit validChanged();
    update();
}

void AppIcon::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    update();
}

void AppIcon::paint(QPainter* painter) {
    if (m_svg.isEmpty()) return;
    QByteArray svg = m_svg;
    svg.replace("currentColor", m_color.name(QColor::HexRgb).toLatin1());
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) return;
    painter->setOpacity(m_color.alphaF());
    const qreal side = qMin(width(), height());
    renderer.render(painter, QRectF((width() - side) / 2, (height() - side) / 2, side, side));
}

}  // namespace tamrivel
