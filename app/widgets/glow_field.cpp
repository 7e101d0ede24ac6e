#include "glow_field.h"

#include <QSGGeometryNode>
#include <QSGVertexColorMaterial>

#include <algorithm>
#include <cmath>
#include <vector>

namespace tamrivel {

namespace {

// Grid spacing in item pixels. Each glow's colour changes by under a fifth of a level
// per pixel, so linear interpolation over a cell stays within a few levels even across
// the rim where a glow ends; centres sit on grid lines so the peaks are exact. Finer
// grids cost more: a software rasteriser pays per triangle on every repaint.
constexpr qreal kCell = 40;

// Every vertex is opaque: the renderer may draw the mesh without blending.
class OpaqueVertexColorMaterial final : public QSGVertexColorMaterial {
public:
    OpaqueVertexColorMaterial() { setFlag(Blending, false); }
};

std::vector<float> gridLines(qreal length, const std::vector<qreal>& extra) {
    std::vector<float> lines;
    const int cells = std::max(1, int(std::ceil(length / kCell)));
    for (int i = 0; i <= cells; ++i) lines.push_back(float(length * i / cells));
    for (qreal e : extra)
        if (e > 0 && e < length) lines.push_back(float(e));
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end(), [](float a, float b) { return b - a < 0.5f; }), lines.end());
    // The far edge must survive the merge of near lines.
    lines.back() = float(length);
    return lines;
}

}  // namespace

GlowField::GlowField(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
}

void GlowField::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    m_dirty = true;
    update();
    emit colorChanged();
}

void GlowField::setGlows(const QVariantList& glows) {
    m_glowsVariant = glows;
    m_glows.clear();
    for (const QVariant& entry : glows) {
        const QVariantMap g = entry.toMap();
        m_glows.append(Glow{QPointF(g.value("x").toReal(), g.value("y").toReal()), g.value("r").toReal(),
                            QColor(g.value("color").toString())});
    }
    m_dirty = true;
    update();
    emit glowsChanged();
}

QColor GlowField::colorAt(const QColor& base, const QList<Glow>& glows, QSizeF size, QPointF point) {
    // Premultiplied, as the gradients are interpolated and blended.
    float r = base.redF(), g = base.greenF(), b = base.blueF();
    const qreal side = std::max(size.width(), size.height());
    for (const Glow& glow : glows) {
        const qreal radius = glow.radius * side;
        if (radius <= 0) continue;
        const QPointF centre(glow.centre.x() * size.width(), glow.centre.y() * size.height());
        const qreal t = std::min<qreal>(1, std::hypot(point.x() - centre.x(), point.y() - centre.y()) / radius);
        const float alpha = float((1 - t) * glow.color.alphaF());
        r = float(glow.color.redF()) * alpha + r * (1 - alpha);
        g = float(glow.color.greenF()) * alpha + g * (1 - alpha);
        b = float(glow.color.blueF()) * alpha + b * (1 - alpha);
    }
    return QColor::fromRgbF(r, g, b);
}

void GlowField::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size()) {
        m_dirty = true;
        update();
    }
}

QSGNode* GlowField::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    const QSizeF size(width(), height());
    if (size.isEmpty()) {
        delete old;
        return nullptr;
    }
    auto* node = static_cast<QSGGeometryNode*>(old);
    if (!node) {
        node = new QSGGeometryNode;
        node->setMaterial(new OpaqueVertexColorMaterial);
        node->setFlag(QSGNode::OwnsMaterial);
        node->setFlag(QSGNode::OwnsGeometry);
        m_dirty = true;
    }
    if (!m_dirty) return node;
    m_dirty = false;

    std::vector<qreal> extraX, extraY;
    for (const Glow& glow : m_glows) {
        extraX.push_back(glow.centre.x() * size.width());
        extraY.push_back(glow.centre.y() * size.height());
    }
    const std::vector<float> xs = gridLines(size.width(), extraX);
    const std::vector<float> ys = gridLines(size.height(), extraY);
    const int columns = int(xs.size()), rows = int(ys.size());
    const int cells = (columns - 1) * (rows - 1);

    auto* geometry = new QSGGeometry(QSGGeometry::defaultAttributes_ColoredPoint2D(), columns * rows, cells * 6,
                                     QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    auto* vertex = geometry->vertexDataAsColoredPoint2D();
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x) {
            const QColor c = colorAt(m_color, m_glows, size, QPointF(xs[x], ys[y]));
            (vertex++)->set(xs[x], ys[y], uchar(c.red()), uchar(c.green()), uchar(c.blue()), 255);
        }
    quint32* index = geometry->indexDataAsUInt();
    for (int y = 0; y + 1 < rows; ++y)
        for (int x = 0; x + 1 < columns; ++x) {
            const quint32 topLeft = quint32(y * columns + x), bottomLeft = topLeft + quint32(columns);
            *index++ = topLeft;
            *index++ = topLeft + 1;
            *index++ = bottomLeft;
            *index++ = topLeft + 1;
            *index++ = bottomLeft + 1;
            *index++ = bottomLeft;
        }
    node->setGeometry(geometry);
    node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    return node;
}

}  // namespace tamrivel
