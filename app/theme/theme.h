#pragma once

// The app-wide theme: which scheme is in effect (`isDark`), its colours and the text
// theme. The mode comes from the "theme_mode" setting; in "system" mode `isDark`
// follows the platform's brightness, including its later changes.
// QML: the singleton `Theme` (Theme.isDark, Theme.colors.primary,
// Theme.fixed.sidebarBackground, Theme.typography.bodyMedium.font, Theme.fontFamily,
// Theme.monoFontFamily). Qt Quick Controls draw in the Material style with these
// colours (useAppControlsStyle and ThemedRoot, in the QML module).

#include <QObject>
#include <QString>

#include "host_api/host.h"
#include "theme/color_scheme.h"
#include "theme/fixed_colors.h"
#include "theme/theme_mode.h"
#include "theme/typography.h"

namespace tamrivel {

class Theme : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
    Q_PROPERTY(QString mode READ modeText NOTIFY modeChanged)
    Q_PROPERTY(tamrivel::ColorScheme* colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(tamrivel::FixedColors* fixed READ fixed NOTIFY fixedChanged)
    Q_PROPERTY(tamrivel::Typography* typography READ typography CONSTANT)
    Q_PROPERTY(QString fontFamily READ fontFamily CONSTANT)
    Q_PROPERTY(QString monoFontFamily READ monoFontFamily CONSTANT)
    Q_PROPERTY(QString cjkFontFamily READ cjkFontFamily CONSTANT)

public:
    static Theme& instance();

    bool isDark() const;
    ThemeMode mode() const { return m_mode; }
    QString modeText() const { return themeModeText(m_mode); }
    host::Brightness platformBrightness() const { return m_platform; }
    ColorScheme* colors() const;
    FixedColors* fixed() const;
    Typography* typography() const { return &Typography::instance(); }
    QString fontFamily() const { return QString::fromLatin1(kFontFamily); }
    QString monoFontFamily() const { return QString::fromLatin1(kMonoFontFamily); }
    QString cjkFontFamily() const { return QString::fromLatin1(kCjkFontFamily); }

    // From the theme-mode setting (the app's root calls it on start and on change).
    void setMode(ThemeMode mode);
    // The platform's brightness: from the host (attachHost) or set by tests.
    void setPlatformBrightness(host::Brightness brightness);
    // Reads the host's brightness now and follows its changes.
    void attachHost(host::Host& host);

signals:
    void isDarkChanged();
    void modeChanged();
    void colorsChanged();
    void fixedChanged();

private:
    Theme() = default;
    void update(ThemeMode mode, host::Brightness brightness);

    ThemeMode m_mode = ThemeMode::System;
    host::Brightness m_platform = host::Brightness::Light;
};

}  // namespace tamrivel
