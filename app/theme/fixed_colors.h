#pragma once

// Colours the screens use that are no role of the colour scheme: each has a light and
// a dark value, and the screens take the one of the palette in effect (`isDark`).
// A screen that needs a fixed colour adds it here, never as a literal in its QML.
// QML: Theme.fixed.sidebarBackground.

#include <QColor>
#include <QObject>

namespace tamrivel {

class FixedColors : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark CONSTANT)
    // The navigation sidebar's background.
    Q_PROPERTY(QColor sidebarBackground READ sidebarBackground CONSTANT)
    // Text and icons on the focus and break screens' dark backdrops.
    Q_PROPERTY(QColor nearWhite READ nearWhite CONSTANT)
    // The daily goal card: the reached state, the bar on the way there, the streak's flame.
    Q_PROPERTY(QColor goalReached READ goalReached CONSTANT)
    Q_PROPERTY(QColor goalProgress READ goalProgress CONSTANT)
    Q_PROPERTY(QColor streakFlame READ streakFlame CONSTANT)

public:
    static const FixedColors& light();
    static const FixedColors& dark();

    bool isDark() const { return m_dark; }
    QColor sidebarBackground() const { return pick(0xFFFBF3E0, 0xFF272219); }
    QColor nearWhite() const { return pick(0xFFFFFEFC, 0xFFFFFEFC); }
    QColor goalReached() const { return pick(0xFF2E9D5B, 0xFF2E9D5B); }
    QColor goalProgress() const { return pick(0xFFF2C94C, 0xFFF2C94C); }
    QColor streakFlame() const { return pick(0xFFE07A2E, 0xFFE07A2E); }

private:
    explicit FixedColors(bool dark) : m_dark(dark) {}
    QColor pick(QRgb light, QRgb dark) const { return QColor::fromRgba(m_dark ? dark : light); }
    bool m_dark;
};

}  // namespace tamrivel
