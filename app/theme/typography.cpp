#include "theme/typography.h"

namespace tamrivel {

TextStyle::TextStyle(QString role, qreal size, int weight, qreal lineHeight, qreal letterSpacing,
                     QObject* parent, const char* family)
    : QObject(parent),
      m_role(std::move(role)),
      m_family(family),
      m_size(size),
      m_weight(weight),
      m_lineHeight(lineHeight),
      m_letterSpacing(letterSpacing) {}

QFont TextStyle::font() const {
    QFont f(family());
    f.setPixelSize(qRound(m_size));
    f.setWeight(static_cast<QFont::Weight>(m_weight));
    if (m_letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
    return f;
}

Typography::Typography() {
    struct Row {
        const char* role;
        qreal size;
        int weight;
        qreal lineHeight;
        qreal letterSpacing;
    };
    // The Material 3 defaults, with the app's eight replaced roles (replaced roles take
    // no letter spacing unless they give one).
    static constexpr Row rows[] = {
        {"displayLarge", 48, 800, 56, -0.96},   // app
        {"displayMedium", 45, 400, 52, 0},
        {"displaySmall", 36, 400, 44, 0},
        {"headlineLarge", 32, 700, 40, 0},      // app
        {"headlineMedium", 28, 700, 36, 0},     // app
        {"headlineSmall", 24, 400, 32, 0},
        {"titleLarge", 20, 600, 28, 0},         // app
        {"titleMedium", 16, 500, 24, 0.15},
        {"titleSmall", 14, 500, 20, 0.1},
        {"bodyLarge", 18, 400, 28, 0},          // app
        {"bodyMedium", 16, 400, 24, 0},         // app
        {"bodySmall", 12, 500, 16, 0},          // app
        {"labelLarge", 14, 600, 20, 0.14},      // app
        {"labelMedium", 12, 500, 16, 0.5},
        {"labelSmall", 11, 500, 16, 0.5},
    };
    for (const Row& r : rows) {
        m_styles.push_back(new TextStyle(QString::fromLatin1(r.role), r.size, r.weight, r.lineHeight,
                                         r.letterSpacing, this));
    }
    m_appStyles.push_back(new TextStyle(QStringLiteral("navigationLabel"), 15, 500, 20, 0, this));
    m_appStyles.push_back(new TextStyle(QStringLiteral("countdown"), 96, 900, 112, 0, this, kMonoFontFamily));
    static constexpr Row storageStyles[] = {
        {"tiny", 10, 400, 14, 0},           {"focusCaption", 11, 700, 16, 1.1},
        {"reportBrand", 16, 700, 22, 0},    {"reportTitle", 13, 600, 18, 0.4},
        {"reportSmall", 12, 400, 16, 0},    {"reportFigure", 40, 800, 40, -0.5},
        {"reportUnit", 16, 600, 22, 0.2},   {"reportDuration", 15, 400, 20, 0},
        {"reportLine", 13, 400, 18, 0},
    };
    for (const Row& r : storageStyles) {
        m_appStyles.push_back(new TextStyle(QString::fromLatin1(r.role), r.size, r.weight, r.lineHeight,
                                            r.letterSpacing, this));
    }
}

Typography& Typography::instance() {
    static Typography* typography = new Typography();
    return *typography;
}

TextStyle* Typography::byRole(const QString& role) const {
    for (const auto* styles : {&m_styles, &m_appStyles})
        for (TextStyle* s : *styles)
            if (s->role() == role) return s;
    return nullptr;
}

}  // namespace tamrivel
