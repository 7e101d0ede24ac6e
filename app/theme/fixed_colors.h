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
    // The garden screens: drop-down and date fields, the flower list's rows, the red of
    // deleting and spilled nectar, the green of done flowers and completed harvests,
    // honey (open flowers, the minutes pill, the cards' hover), the drag handles, the
    // orange of nectar, white on the red and green circles, and the two forage tiles
    // (gradient and text).
    Q_PROPERTY(QColor fieldFill READ fieldFill CONSTANT)
    Q_PROPERTY(QColor flowerTile READ flowerTile CONSTANT)
    Q_PROPERTY(QColor alertRed READ alertRed CONSTANT)
    Q_PROPERTY(QColor bloomGreen READ bloomGreen CONSTANT)
    Q_PROPERTY(QColor honey READ honey CONSTANT)
    Q_PROPERTY(QColor onHoney READ onHoney CONSTANT)
    Q_PROPERTY(QColor dragHandle READ dragHandle CONSTANT)
    Q_PROPERTY(QColor nectarOrange READ nectarOrange CONSTANT)
    Q_PROPERTY(QColor onNectarOrange READ onNectarOrange CONSTANT)
    Q_PROPERTY(QColor onStatus READ onStatus CONSTANT)
    Q_PROPERTY(QColor todayTileStart READ todayTileStart CONSTANT)
    Q_PROPERTY(QColor todayTileEnd READ todayTileEnd CONSTANT)
    Q_PROPERTY(QColor todayTileText READ todayTileText CONSTANT)
    Q_PROPERTY(QColor scheduledTileStart READ scheduledTileStart CONSTANT)
    Q_PROPERTY(QColor scheduledTileEnd READ scheduledTileEnd CONSTANT)
    Q_PROPERTY(QColor scheduledTileText READ scheduledTileText CONSTANT)
    // The Storage tab and the weekly report: the cards, dark honey (and as text on the
    // cards, where the dark palette takes honey to stay readable), the chart's empty
    // bars, the grey of days not yet come, the focus card's light gradient end, and the
    // report card's gradient and inks (the same in both palettes: it is the shared
    // image), white on the honey tints.
    Q_PROPERTY(QColor cardSurface READ cardSurface CONSTANT)
    Q_PROPERTY(QColor darkHoney READ darkHoney CONSTANT)
    Q_PROPERTY(QColor honeyInk READ honeyInk CONSTANT)
    Q_PROPERTY(QColor emptyBar READ emptyBar CONSTANT)
    Q_PROPERTY(QColor futureGrey READ futureGrey CONSTANT)
    Q_PROPERTY(QColor focusCardStart READ focusCardStart CONSTANT)
    Q_PROPERTY(QColor reportStart READ reportStart CONSTANT)
    Q_PROPERTY(QColor reportEnd READ reportEnd CONSTANT)
    Q_PROPERTY(QColor reportInk READ reportInk CONSTANT)
    Q_PROPERTY(QColor reportInkSoft READ reportInkSoft CONSTANT)
    Q_PROPERTY(QColor reportRule READ reportRule CONSTANT)
    Q_PROPERTY(QColor paperWhite READ paperWhite CONSTANT)

public:
    static const FixedColors& light();
    static const FixedColors& dark();

    bool isDark() const { return m_dark; }
    QColor sidebarBackground() const { return pick(0xFFFBF3E0, 0xFF272219); }
    QColor nearWhite() const { return pick(0xFFFFFEFC, 0xFFFFFEFC); }
    QColor goalReached() const { return pick(0xFF2E9D5B, 0xFF2E9D5B); }
    QColor goalProgress() const { return pick(0xFFF2C94C, 0xFFF2C94C); }
    QColor streakFlame() const { return pick(0xFFE07A2E, 0xFFE07A2E); }
    QColor fieldFill() const { return pick(0xFFFBF3E0, 0xFF272219); }
    QColor flowerTile() const { return pick(0xFFFFFFFF, 0xFF14110A); }
    QColor alertRed() const { return pick(0xFFFF5252, 0xFFFF5252); }
    QColor bloomGreen() const { return pick(0xFF4CAF50, 0xFF4CAF50); }
    QColor honey() const { return pick(0xFFF2C94C, 0xFFF2C94C); }
    QColor onHoney() const { return pick(0xFF3D2F00, 0xFF3D2F00); }
    QColor dragHandle() const { return pick(0xFF9E9E9E, 0xFF9E9E9E); }
    QColor nectarOrange() const { return pick(0xFFF4A261, 0xFFF4A261); }
    QColor onNectarOrange() const { return pick(0xFF3E2000, 0xFF3E2000); }
    QColor onStatus() const { return pick(0xFFFFFFFF, 0xFFFFFFFF); }
    QColor todayTileStart() const { return pick(0xFFFFF1C1, 0xFF4A3C0C); }
    QColor todayTileEnd() const { return pick(0xFFF9D976, 0xFF2B2307); }
    QColor todayTileText() const { return pick(0xFF5C4A00, 0xFFFFE08A); }
    QColor scheduledTileStart() const { return pick(0xFFDDF2D8, 0xFF22402A); }
    QColor scheduledTileEnd() const { return pick(0xFFA8D5A0, 0xFF142818); }
    QColor scheduledTileText() const { return pick(0xFF1E4D2B, 0xFFB6E3B0); }
    QColor cardSurface() const { return pick(0xFFFFFFFF, 0xFF2D2A21); }
    QColor darkHoney() const { return pick(0xFF6B5A10, 0xFF6B5A10); }
    QColor honeyInk() const { return pick(0xFF6B5A10, 0xFFF2C94C); }
    QColor emptyBar() const { return pick(0xFFF0E7D5, 0xFF373125); }
    // A day not yet come; on the dark cards the light grey would outshine the days that
    // can be picked, so the dark palette dims it.
    QColor futureGrey() const { return pick(0xFFBDBDBD, 0xFF6B6555); }
    QColor focusCardStart() const { return pick(0xFFFFF0C2, 0xFFFFF0C2); }
    QColor reportStart() const { return pick(0xFFFFDA5C, 0xFFFFDA5C); }
    QColor reportEnd() const { return pick(0xFFEFA92F, 0xFFEFA92F); }
    QColor reportInk() const { return pick(0xFF453700, 0xFF453700); }
    QColor reportInkSoft() const { return pick(0xFF6A5600, 0xFF6A5600); }
    QColor reportRule() const { return pick(0x33453700, 0x33453700); }
    QColor paperWhite() const { return pick(0xFFFFFFFF, 0xFFFFFFFF); }

private:
    explicit FixedColors(bool dark) : m_dark(dark) {}
    QColor pick(QRgb light, QRgb dark) const { return QColor::fromRgba(m_dark ? dark : light); }
    bool m_dark;
};

}  // namespace tamrivel
