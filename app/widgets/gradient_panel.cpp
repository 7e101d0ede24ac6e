#include "gradient_panel.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tamrivel {

GradientPanel::GradientPanel(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void GradientPanel::setStartColor(const QColor& color) {
    if (color == m_start) return;
    m_start = color;
    emit startColorChanged();
    update();
}

void GradientPanel::setEndColor(const QColor& color) {
    if (color == m_end) return;
    m_end = color;
    emit endColorChanged();
    update();
}

void GradientPanel::setRadius(qreal radius) {
    if (radius == m_radius) return;
    m_radius = radius;
    emit radiusChanged();
    update();
}

void GradientPanel::setOversample(int factor) {
    factor = qMax(1, factor);
    if (factor == m_oversample) return;
    m_oversample = factor;
    emit oversampleChanged();
    updateTextureSize();
}

void GradientPanel::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) updateTextureSize();
}

void GradientPanel::updateTextureSize() {
    // Left at the default, the texture follows the item's size (the node applies the
    // window's pixel ratio to either).
    if (m_oversample == 1) {
        setTextureSize(QSize());
    } else {
        setTextureSize(QSize(static_cast<int>(std::ceil(width() * m_oversample)),
                             static_cast<int>(std::ceil(height() * m_oversample))));
    }
    update();
}

void GradientPanel::paint(QPainter* painter) {
    const QRectF r = boundingRect();
    QLinearGradient gradient(r.topLeft(), r.bottomRight());
    gradient.setColorAt(0, m_start);
    gradient.setColorAt(1, m_end);
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(path, gradient);
}

}  // namespace tamrivel
