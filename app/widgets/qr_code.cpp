#include "qr_code.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>

namespace tamrivel {

QrCode::QrCode(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    setImplicitSize(56, 56);
}

void QrCode::setText(const QString& text) {
    if (text == m_text) return;
    const int before = modules();
    m_text = text;
    m_matrix = encodeQr(text);
    emit textChanged();
    if (modules() != before) emit modulesChanged();
    repaint();
}

void QrCode::setColor(const QColor& color) {
    if (color == m_color) return;
    m_color = color;
    emit colorChanged();
    repaint();
}

void QrCode::setBackground(const QColor& color) {
    if (color == m_background) return;
    m_background = color;
    emit backgroundChanged();
    repaint();
}

void QrCode::repaint() {
    m_imageChanged = true;
    update();
}

QSGNode* QrCode::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* node = static_cast<QSGImageNode*>(old);
    if (m_matrix.isEmpty() || width() <= 0 || height() <= 0) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Nearest);
        m_imageChanged = true;
    }
    if (m_imageChanged) {
        node->setTexture(window()->createTextureFromImage(m_matrix.toImage(m_color.rgba(), m_background.rgba())));
        m_imageChanged = false;
    }
    node->setRect(boundingRect());
    return node;
}

}  // namespace tamrivel
