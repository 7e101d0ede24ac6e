// A stand-in for the desktop's settings portal on the test's private session bus. It
// owns org.freedesktop.portal.Desktop, answers Settings.Read for the colour scheme the
// way bookworm's portal does (the value inside a variant inside the reply's variant) and
// announces changes with SettingChanged. Driven by lines on standard input:
//   scheme N   set the colour scheme and announce it
//   fail       answer Read with an error from now on
// It prints "ready" once it owns the name and ends at the end of its input.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSocketNotifier>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>

namespace {
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");
}  // namespace

class FakeSettings : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 0;
    bool failing = false;

    void announce() {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kInterface, QStringLiteral("SettingChanged"));
        signal << kNamespace << kKey << QVariant::fromValue(QDBusVariant(QVariant(scheme)));
        QDBusConnection::sessionBus().send(signal);
    }

public slots:
    QDBusVariant Read(const QString& nameSpace, const QString& key) {
        if (failing || nameSpace != kNamespace || key != kKey) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant(scheme))));
    }
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    FakeSettings settings;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith("--scheme=")) settings.scheme = arg.mid(9).toUInt();
        if (arg == "--fail") settings.failing = true;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(kPath, &settings, QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"))) {
        std::fprintf(stderr, "fake portal: cannot own the portal's name: %s\n",
                     qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        std::string line;
        if (!std::getline(std::cin, line)) {
            app.quit();
            return;
        }
        if (line.rfind("scheme ", 0) == 0) {
            settings.scheme = static_cast<uint>(std::stoul(line.substr(7)));
            settings.announce();
        } else if (line == "fail") {
            settings.failing = true;
        }
        std::printf("ok\n");
        std::fflush(stdout);
    });
    return app.exec();
}

#include "fake_settings_portal.moc"
