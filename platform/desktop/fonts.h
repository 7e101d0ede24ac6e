#pragma once

// Application fonts: every font file of a folder registered with the font database,
// and family aliases so that a style can name a family by the name the app uses.

#include <QString>
#include <QStringList>

#include <vector>

namespace tamrivel::desktop {

struct LoadedFont {
    QString file;
    QStringList families;  // empty when the file did not load
};

// Registers each .woff2, .woff, .ttf and .otf file in `folder` (not recursive).
// A missing folder registers nothing.
std::vector<LoadedFont> registerFontFolder(const QString& folder);

// Makes the family `alias` resolve to the first available of `families`, which also
// serve as its fallbacks for characters the first one lacks.
void aliasFontFamily(const QString& alias, const QStringList& families);

}  // namespace tamrivel::desktop
