#pragma once

// A QR code of `text` (see utils/qr_matrix.h) filling the item: square modules in
// `color` on `background`, without gaps and without a quiet zone. The modules are one
// texel each, scaled without smoothing, so the code stays sharp at any scale, in a
// captured image too.

#include <QColor>
#include <QQuickItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "utils/qr_matrix.h"

namespace tamrivel {

class QrCode : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor background READ background WRITE setBackground NOTIFY backgroundChanged)
    // Modules per side; 0 while there is nothing to draw.
    Q_PROPERTY(int modules READ modules NOTIFY modulesChanged)

public:
    explicit QrCode(QQuickItem* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    QColor background() const { return m_background; }
    void setBackground(const QColor& color);
    int modules() const { return m_matrix.width; }

signals:
    void textChanged();
    void colorChanged();
    void backgroundChanged();
    void modulesChanged();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData*) override;

private:
    void repaint();

    QString m_text;
    QColor m_color = Qt::black;
    QColor m_background = Qt::white;
    QrMatrix m_matrix;
    bool m_imageChanged = true;
};

}  // namespace tamrivel
