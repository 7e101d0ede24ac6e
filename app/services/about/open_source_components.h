#pragma once

// The open-source software the app is built from and ships with, for the licences page:
// each component's name, its licence, and the notice file (its copyright lines and the
// licence's full text) in the asset folder. Tools used only to build and test the app
// (the test framework, the benchmark library, the stand-in server's HTTP library) are
// not shipped and not listed.

#include <QList>
#include <QString>

namespace tamrivel::about {

struct OpenSourceComponent {
    QString name;
    QString licence;     // the licence's name (a proper name, the same in both languages)
    QString licenceZh;   // where Chinese words it differently
    QString noticeFile;  // relative to the asset folder: "licenses/qt.txt"
};

QList<OpenSourceComponent> openSourceComponents();
// The licence's name in the given language.
QString licenceName(const OpenSourceComponent& component, bool zh);

// The notice's text from the asset folder; empty when the file cannot be read.
QString noticeText(const QString& noticeFile);

}  // namespace tamrivel::about
