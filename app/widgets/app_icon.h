#pragma once

// One of the app's line icons (assets/icons/ui/<name>.svg) drawn in a colour. The
// SVGs draw with "currentColor", which is replaced by `color` here, so the icons
// need no shader effect and draw the same on every renderer.

#include <QColor>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class AppIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)

public:
    explicit AppIcon(QQuickItem* parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString& name);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    // The icon's file was found and parsed.
    bool valid() const { return !m_svg.isEmpty(); }

    void paint(QPainter* painter) override;

signals:
    void nameChanged();
    void colorChanged();
    void validChanged();

private:
    QString m_name;
    QColor m_color = Qt::black;
    QByteArray m_svg;
};

}  // namespace tamrivel
