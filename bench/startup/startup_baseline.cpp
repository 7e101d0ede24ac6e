// The baseline of the start-up benchmark: a bare Qt Quick window (one empty rectangle)
// to its first frame, then one key derivation of the database's kind (opening a new
// encrypted file with a text passphrase). Prints "first_frame_ms kdf_ms", then stays
// idle until killed.
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickView>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdio>
#include <sqlite3.h>
#include <string>

#include "platform/crypt/crypt.h"

int main(int argc, char** argv) {
    const qint64 startEpochMs = argc > 1 ? std::stoll(argv[1]) : QDateTime::currentMSecsSinceEpoch();
    QGuiApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setGeometry(10, 10, 800, 600);
    const QByteArray qml = "import QtQuick\nRectangle { color: \"#FFF8EC\" }\n";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Root.qml"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly)) return 1;
        out.write(qml);
    }
    bool reported = false;
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [&] {
        if (reported) return;
        reported = true;
        const qint64 firstFrame = QDateTime::currentMSecsSinceEpoch() - startEpochMs;
        tamrivel::crypt::registerCodec();
        QElapsedTimer kdf;
        kdf.start();
        sqlite3* db = nullptr;
        std::string error;
        const std::string path = dir.filePath(QStringLiteral("kdf.db")).toStdString();
        tamrivel::crypt::openKeyed(path, "benchmark passphrase", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &db, &error);
        // A new file derives its key when the first page is written.
        if (db) sqlite3_exec(db, "CREATE TABLE t(x)", nullptr, nullptr, nullptr);
        const qint64 kdfMs = kdf.elapsed();
        if (db) sqlite3_close(db);
        std::printf("%lld %lld\n", static_cast<long long>(firstFrame), static_cast<long long>(kdfMs));
        std::fflush(stdout);
    });
    view.setSource(QUrl::fromLocalFile(file));
    view.show();
    return app.exec();
}
