#pragma once

// The session screens' backdrop for GPU renderers: a base colour under soft radial
// glows, drawn as one opaque mesh whose vertices carry the already blended colour.
// Blending full-window gradients (or sampling a cached full-window texture) on every
// repaint is what a software GL driver spends most of a frame on; interpolated vertex
// colours cost about as much as a flat fill. The grid is fine enough that the result
// stays within a few levels of the gradients it replaces.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QQuickItem>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class GlowField : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // Each entry {x, y, r, color}: centre as fractions of the width and height, radius
    // as a fraction of the larger side; the colour fades linearly to transparent at r.
    Q_PROPERTY(QVariantList glows READ glows WRITE setGlows NOTIFY glowsChanged)

public:
    struct Glow {
        QPointF centre;  // fractions of the item's size
        qreal radius = 0;  // fraction of the larger side
        QColor color;
    };

    explicit GlowField(QQuickItem* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QVariantList glows() const { return m_glowsVariant; }
    void setGlows(const QVariantList& glows);

    // The opaque colour at `point` (item coordinates) of an item of `size`.
    static QColor colorAt(const QColor& base, const QList<Glow>& glows, QSizeF size, QPointF point);

signals:
    void colorChanged();
    void glowsChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    QColor m_color = Qt::black;
    QVariantList m_glowsVariant;
    QList<Glow> m_glows;
    bool m_dirty = true;
};

}  // namespace tamrivel
