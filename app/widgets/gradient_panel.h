#pragma once

// A rounded rectangle filled with a diagonal gradient, top-left to bottom-right (the
// Storage tab's focus card, the weekly report card). Painted into a texture
// `oversample` times the item's pixel size, so an image captured at a higher pixel
// ratio (the shared report) keeps sharp corners.

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class GradientPanel : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor startColor READ startColor WRITE setStartColor NOTIFY startColorChanged)
    Q_PROPERTY(QColor endColor READ endColor WRITE setEndColor NOTIFY endColorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(int oversample READ oversample WRITE setOversample NOTIFY oversampleChanged)

public:
    explicit GradientPanel(QQuickItem* parent = nullptr);

    QColor startColor() const { return m_start; }
    void setStartColor(const QColor& color);
    QColor endColor() const { return m_end; }
    void setEndColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    int oversample() const { return m_oversample; }
    void setOversample(int factor);

    void paint(QPainter* painter) override;

signals:
    void startColorChanged();
    void endColorChanged();
    void radiusChanged();
    void oversampleChanged();

protected:
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    void updateTextureSize();

    QColor m_start;
    QColor m_end;
    qreal m_radius = 0;
    int m_oversample = 1;
};

}  // namespace tamrivel
