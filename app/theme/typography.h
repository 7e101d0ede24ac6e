#pragma once

// The app's text theme: the Material 3 type roles in "PlusJakartaSans", eight of them
// replaced by the app's own sizes, each falling back to "NotoSansSC" for Chinese
// (the fallback is a font substitution set up when the fonts are registered).
// Beside the Material roles, the named styles of the app's own controls whose sizes
// are no role (the sidebar's labels, the session countdown).
// QML: `AppText { style: Theme.typography.titleLarge }` (the widget sets the font and
// the fixed line height), or `font: Theme.typography.titleLarge.font`.

#include <QFont>
#include <QObject>
#include <QString>

#include <vector>

namespace tamrivel {

inline constexpr const char* kFontFamily = "PlusJakartaSans";
inline constexpr const char* kMonoFontFamily = "RobotoMono";
inline constexpr const char* kCjkFontFamily = "NotoSansSC";

class TextStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString role READ role CONSTANT)
    Q_PROPERTY(QFont font READ font CONSTANT)
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QString fallbackFamily READ fallbackFamily CONSTANT)
    Q_PROPERTY(qreal size READ size CONSTANT)
    Q_PROPERTY(int weight READ weight CONSTANT)
    Q_PROPERTY(qreal lineHeight READ lineHeight CONSTANT)
    Q_PROPERTY(qreal height READ height CONSTANT)
    Q_PROPERTY(qreal letterSpacing READ letterSpacing CONSTANT)

public:
    TextStyle(QString role, qreal size, int weight, qreal lineHeight, qreal letterSpacing,
              QObject* parent = nullptr, const char* family = kFontFamily);

    QString role() const { return m_role; }
    QFont font() const;
    QString family() const { return QString::fromLatin1(m_family); }
    QString fallbackFamily() const { return QString::fromLatin1(kCjkFontFamily); }
    qreal size() const { return m_size; }
    int weight() const { return m_weight; }
    // Line height in logical pixels, and as the multiple of the size.
    qreal lineHeight() const { return m_lineHeight; }
    qreal height() const { return m_lineHeight / m_size; }
    qreal letterSpacing() const { return m_letterSpacing; }

private:
    QString m_role;
    const char* m_family;
    qreal m_size;
    int m_weight;
    qreal m_lineHeight;
    qreal m_letterSpacing;
};

class Typography : public QObject {
    Q_OBJECT
    Q_PROPERTY(tamrivel::TextStyle* displayLarge READ displayLarge CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* headlineLarge READ headlineLarge CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* labelSmall READ labelSmall CONSTANT)
    // The sidebar's destination labels.
    Q_PROPERTY(tamrivel::TextStyle* navigationLabel READ navigationLabel CONSTANT)
    // The focus and break countdown digits ("RobotoMono").
    Q_PROPERTY(tamrivel::TextStyle* countdown READ countdown CONSTANT)
    // The Storage tab's chart labels and captions, and the weekly report card (whose
    // sizes are the shared image's format).
    Q_PROPERTY(tamrivel::TextStyle* tiny READ tiny CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* focusCaption READ focusCaption CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* reportBrand READ reportBrand CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* reportTitle READ reportTitle CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* reportSmall READ reportSmall CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* reportFigure READ reportFigure CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* reportUnit READ reportUnit CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* reportDuration READ reportDuration CONSTANT)
    Q_PROPERTY(tamrivel::TextStyle* reportLine READ reportLine CONSTANT)

public:
    // The app's text theme; made once, never deleted.
    static Typography& instance();

    TextStyle* displayLarge() const { return style(0); }
    TextStyle* displayMedium() const { return style(1); }
    TextStyle* displaySmall() const { return style(2); }
    TextStyle* headlineLarge() const { return style(3); }
    TextStyle* headlineMedium() const { return style(4); }
    TextStyle* headlineSmall() const { return style(5); }
    TextStyle* titleLarge() const { return style(6); }
    TextStyle* titleMedium() const { return style(7); }
    TextStyle* titleSmall() const { return style(8); }
    TextStyle* bodyLarge() const { return style(9); }
    TextStyle* bodyMedium() const { return style(10); }
    TextStyle* bodySmall() const { return style(11); }
    TextStyle* labelLarge() const { return style(12); }
    TextStyle* labelMedium() const { return style(13); }
    TextStyle* labelSmall() const { return style(14); }
    TextStyle* navigationLabel() const { return m_appStyles[0]; }
    TextStyle* countdown() const { return m_appStyles[1]; }
    TextStyle* tiny() const { return byRole(QStringLiteral("tiny")); }
    TextStyle* focusCaption() const { return byRole(QStringLiteral("focusCaption")); }
    TextStyle* reportBrand() const { return byRole(QStringLiteral("reportBrand")); }
    TextStyle* reportTitle() const { return byRole(QStringLiteral("reportTitle")); }
    TextStyle* reportSmall() const { return byRole(QStringLiteral("reportSmall")); }
    TextStyle* reportFigure() const { return byRole(QStringLiteral("reportFigure")); }
    TextStyle* reportUnit() const { return byRole(QStringLiteral("reportUnit")); }
    TextStyle* reportDuration() const { return byRole(QStringLiteral("reportDuration")); }
    TextStyle* reportLine() const { return byRole(QStringLiteral("reportLine")); }

    // By role or style name; null for an unknown one.
    Q_INVOKABLE tamrivel::TextStyle* byRole(const QString& role) const;
    // The Material roles.
    std::vector<TextStyle*> all() const { return m_styles; }
    // The app's own named styles.
    std::vector<TextStyle*> appStyles() const { return m_appStyles; }

private:
    Typography();
    TextStyle* style(int i) const { return m_styles[static_cast<size_t>(i)]; }
    std::vector<TextStyle*> m_styles;
    std::vector<TextStyle*> m_appStyles;
};

}  // namespace tamrivel
