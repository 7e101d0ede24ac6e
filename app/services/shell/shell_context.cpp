#include "services/shell/shell_context.h"

#include <QFile>

namespace tamrivel {

QString qmlModuleFile(const QString& relativePath) {
    for (const char* prefix : {":/qt-project.org/imports/Tamrivel/", ":/qt/qml/Tamrivel/", ":/Tamrivel/"}) {
        const QString path = QString::fromLatin1(prefix) + relativePath;
        if (QFile::exists(path)) return path;
    }
    return {};
}

QString qmlModuleUrl(const QString& relativePath) {
    const QString path = qmlModuleFile(relativePath);
    return path.isEmpty() ? QString() : QStringLiteral("qrc") + path;
}

ShellContext& ShellContext::instance() {
    static ShellContext* context = new ShellContext();
    return *context;
}

}  // namespace tamrivel
