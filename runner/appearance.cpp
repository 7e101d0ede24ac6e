#include "runner/appearance.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QPointer>

namespace tamrivel::runner {

namespace {
const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString kNamespace = QStringLiteral("org.freedesktop.appearance");
const QString kKey = QStringLiteral("color-scheme");

QDBusMessage readCall() {
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Read"));
    call << kNamespace << kKey;
    return call;
}
}  // namespace

std::optional<Brightness> brightnessFromColorScheme(const QVariant& value) {
    QVariant inner = value;
    // The portal's Read answers with the value inside a variant inside the reply's variant.
    while (inner.metaType() == QMetaType::fromType<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    switch (inner.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    return inner.toLongLong() == 1 ? Brightness::Dark : Brightness::Light;
}

std::optional<Brightness> brightnessAfterReadReply(std::optional<Brightness> current, const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return current;
    if (auto brightness = brightnessFromColorScheme(reply.arguments().constFirst())) return brightness;
    return current;
}

AppearanceWatcher::AppearanceWatcher(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus) {
    if (!m_bus.isConnected()) return;
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("SettingChanged"), this,
                  SLOT(onSettingChanged(QDBusMessage)));
    m_watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &AppearanceWatcher::readLater);
}

void AppearanceWatcher::readNow(int timeoutMs) {
    if (!m_bus.isConnected()) return;
    if (auto brightness = brightnessAfterReadReply(m_brightness, m_bus.call(readCall(), QDBus::Block, timeoutMs)))
        update(*brightness);
}

void AppearanceWatcher::readLater() {
    if (!m_bus.isConnected()) return;
    const quint64 generation = m_generation;
    auto* pending = new QDBusPendingCallWatcher(m_bus.asyncCall(readCall()), this);
    connect(pending, &QDBusPendingCallWatcher::finished, this, [this, pending, generation] {
        pending->deleteLater();
        if (generation != m_generation) return;
        if (auto brightness = brightnessAfterReadReply(m_brightness, pending->reply())) update(*brightness);
    });
}

void AppearanceWatcher::onSettingChanged(const QDBusMessage& signal) {
    const QVariantList arguments = signal.arguments();
    if (arguments.size() != 3 || arguments[0].toString() != kNamespace || arguments[1].toString() != kKey)
        return;
    ++m_generation;
    if (auto brightness = brightnessFromColorScheme(arguments[2])) update(*brightness);
}

void AppearanceWatcher::update(Brightness brightness) {
    if (brightness == m_brightness) return;
    m_brightness = brightness;
    emit brightnessChanged(brightness);
}

}  // namespace tamrivel::runner
