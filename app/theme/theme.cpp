#include "theme/theme.h"

#include <QPointer>

namespace tamrivel {

Theme& Theme::instance() {
    static Theme* theme = new Theme();
    return *theme;
}

bool Theme::isDark() const {
    switch (m_mode) {
    case ThemeMode::Light: return false;
    case ThemeMode::Dark: return true;
    case ThemeMode::System: break;
    }
    return m_platform == host::Brightness::Dark;
}

ColorScheme* Theme::colors() const {
    return const_cast<ColorScheme*>(isDark() ? &ColorScheme::dark() : &ColorScheme::light());
}

FixedColors* Theme::fixed() const {
    return const_cast<FixedColors*>(isDark() ? &FixedColors::dark() : &FixedColors::light());
}

void Theme::setMode(ThemeMode mode) { update(mode, m_platform); }

void Theme::setPlatformBrightness(host::Brightness brightness) { update(m_mode, brightness); }

void Theme::attachHost(host::Host& host) {
    setPlatformBrightness(host.platformBrightness());
    QPointer<Theme> self(this);
    host.onPlatformBrightnessChanged([self](host::Brightness b) {
        if (self) self->setPlatformBrightness(b);
    });
}

void Theme::update(ThemeMode mode, host::Brightness brightness) {
    const bool wasDark = isDark();
    const bool modeChangedNow = mode != m_mode;
    m_mode = mode;
    m_platform = brightness;
    if (modeChangedNow) emit modeChanged();
    if (wasDark == isDark()) return;
    emit isDarkChanged();
    emit colorsChanged();
    emit fixedChanged();
}

}  // namespace tamrivel
