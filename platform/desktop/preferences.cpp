#include "platform/desktop/preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtDebug>

#include <cmath>
#include <limits>

namespace tamrivel::desktop {

namespace {

constexpr int kFormat = 1;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

using ValueMap = std::map<QString, Preferences::Value>;

struct ReadResult {
    bool exists = false;
    std::optional<ValueMap> values;  // none: unreadable or damaged
    QString problem;
};

QJsonObject encodeValue(const Preferences::Value& value) {
    QJsonObject o;
    std::visit(
        [&o](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                o.insert(QStringLiteral("type"), QStringLiteral("bool"));
                o.insert(QStringLiteral("value"), v);
            } else if constexpr (std::is_same_v<T, qint64>) {
                o.insert(QStringLiteral("type"), QStringLiteral("int"));
                o.insert(QStringLiteral("value"), v);
            } else if constexpr (std::is_same_v<T, double>) {
                o.insert(QStringLiteral("type"), QStringLiteral("double"));
                o.insert(QStringLiteral("value"), v);
            } else if constexpr (std::is_same_v<T, QString>) {
                o.insert(QStringLiteral("type"), QStringLiteral("text"));
                o.insert(QStringLiteral("value"), v);
            } else {
                o.insert(QStringLiteral("type"), QStringLiteral("texts"));
                o.insert(QStringLiteral("value"), QJsonArray::fromStringList(v));
            }
        },
        value);
    return o;
}

QByteArray encode(const ValueMap& values) {
    QJsonObject entries;
    for (const auto& [key, value] : values) entries.insert(key, encodeValue(value));
    QJsonObject root;
    root.insert(QStringLiteral("format"), kFormat);
    root.insert(QStringLiteral("values"), entries);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

std::optional<Preferences::Value> decodeValue(const QJsonValue& entry) {
    if (!entry.isObject()) return std::nullopt;
    const QJsonObject o = entry.toObject();
    const QString type = o.value(QStringLiteral("type")).toString();
    const QJsonValue v = o.value(QStringLiteral("value"));
    if (type == QLatin1String("bool") && v.isBool()) return Preferences::Value(v.toBool());
    if (type == QLatin1String("int") && v.isDouble()) {
        const qint64 sentinel = std::numeric_limits<qint64>::min();
        const qint64 i = v.toInteger(sentinel);
        if (i == sentinel && v.toDouble() != static_cast<double>(sentinel)) return std::nullopt;
        return Preferences::Value(i);
    }
    if (type == QLatin1String("double") && v.isDouble()) return Preferences::Value(v.toDouble());
    if (type == QLatin1String("text") && v.isString()) return Preferences::Value(v.toString());
    if (type == QLatin1String("texts") && v.isArray()) {
        QStringList list;
        for (const QJsonValue& item : v.toArray()) {
            if (!item.isString()) return std::nullopt;
            list << item.toString();
        }
        return Preferences::Value(list);
    }
    return std::nullopt;
}

ReadResult readFile(const QString& path) {
    ReadResult r;
    QFile f(path);
    r.exists = f.exists();
    if (!r.exists) return r;
    if (!f.open(QIODevice::ReadOnly)) {
        r.problem = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + f.errorString();
        return r;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        r.problem = QStringLiteral("cannot read ") + path + QStringLiteral(": ") + f.errorString();
        return r;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        r.problem =
            path + QStringLiteral(" is not a preferences file: ") +
            (parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                          : QStringLiteral("not an object"));
        return r;
    }
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("format")).toInt(-1) != kFormat ||
        !root.value(QStringLiteral("values")).isObject()) {
        r.problem = path + QStringLiteral(" has an unknown layout");
        return r;
    }
    ValueMap values;
    const QJsonObject entries = root.value(QStringLiteral("values")).toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const auto value = decodeValue(it.value());
        if (!value) {
            r.problem = path + QStringLiteral(": the entry \"") + it.key() +
                        QStringLiteral("\" is damaged");
            return r;
        }
        values.emplace(it.key(), *value);
    }
    r.values = std::move(values);
    return r;
}

// Atomic replace; the new file is private before anything is written to it.
void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw PreferencesError("cannot create the folder " + folder.toStdString());
    QSaveFile f(path);
    // Unbuffered: a short write (disk full) then shows in write()'s count; a buffered
    // QSaveFile can commit a file cut short when only its final flush falls short.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw PreferencesError("cannot write " + path.toStdString() + ": " +
                               f.errorString().toStdString());
    if (!f.setPermissions(kOwnerOnly)) {
        f.cancelWriting();
        throw PreferencesError("cannot make " + path.toStdString() +
                               " private: " + f.errorString().toStdString());
    }
    if (f.write(bytes) != bytes.size()) {
        const QString reason = f.errorString();
        f.cancelWriting();
        throw PreferencesError(
            "cannot write " + path.toStdString() + ": " +
            (reason.isEmpty() ? std::string("short write") : reason.toStdString()));
    }
    if (!f.commit())
        throw PreferencesError("cannot write " + path.toStdString() + ": " +
                               f.errorString().toStdString());
}

}  // namespace

Preferences::Preferences(QString path, WarningSink warn)
    : m_path(std::move(path)), m_warn(std::move(warn)) {
    if (!m_warn) m_warn = [](const QString& text) { qWarning().noquote() << text; };
}

std::unique_ptr<Preferences> Preferences::load(const QString& filePath, WarningSink warn) {
    std::unique_ptr<Preferences> p(new Preferences(filePath, std::move(warn)));
    const ReadResult main = readFile(p->m_path);
    if (main.values) {
        p->m_values = *main.values;
        return p;
    }
    const ReadResult backup = readFile(p->backupPath());
    if (!main.exists && !backup.exists) return p;  // a new device
    if (backup.values) {
        p->m_values = *backup.values;
        p->m_warn(main.exists ? QStringLiteral("Preferences: ") + main.problem +
                                    QStringLiteral("; using the last good copy ") + p->backupPath()
                              : QStringLiteral("Preferences: ") + p->m_path +
                                    QStringLiteral(" is missing; using the last good copy ") +
                                    p->backupPath());
        return p;
    }
    QString why = main.exists ? main.problem : p->m_path + QStringLiteral(" is missing");
    why += QStringLiteral("; the last good copy: ") +
           (backup.exists ? backup.problem : QStringLiteral("none"));
    throw PreferencesError(why.toStdString());
}

bool Preferences::contains(const QString& key) const {
    std::lock_guard lock(m_mutex);
    return m_values.count(key) > 0;
}

QStringList Preferences::keys() const {
    std::lock_guard lock(m_mutex);
    QStringList out;
    for (const auto& kv : m_values) out << kv.first;
    return out;
}

template <typename T>
std::optional<T> Preferences::get(const QString& key, const char* typeName) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_values.find(key);
    if (it == m_values.end()) return std::nullopt;
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    throw PreferencesError("the preference \"" + key.toStdString() + "\" is not " + typeName);
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    return get<bool>(key, "a boolean");
}
std::optional<qint64> Preferences::getInt(const QString& key) const {
    return get<qint64>(key, "an integer");
}
std::optional<double> Preferences::getDouble(const QString& key) const {
    return get<double>(key, "a number");
}
std::optional<QString> Preferences::getString(const QString& key) const {
    return get<QString>(key, "a text");
}
std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    return get<QStringList>(key, "a list of texts");
}

void Preferences::setDouble(const QString& key, double value) {
    if (!std::isfinite(value))
        throw PreferencesError("the preference \"" + key.toStdString() +
                               "\" must be a finite number");
    set(key, Value(value));
}

void Preferences::set(const QString& key, Value value) {
    std::lock_guard lock(m_mutex);
    ValueMap next = m_values;
    next[key] = std::move(value);
    writeLocked(next);
    m_values = std::move(next);
}

void Preferences::remove(const QString& key) {
    std::lock_guard lock(m_mutex);
    if (m_values.count(key) == 0) return;
    ValueMap next = m_values;
    next.erase(key);
    writeLocked(next);
    m_values = std::move(next);
}

void Preferences::writeLocked(const ValueMap& values) {
    const QByteArray bytes = encode(values);
    writeFileAtomically(m_path, bytes);
    // The main file holds the data now; a copy that cannot be refreshed costs
    // only the protection it gives, so it is reported, not thrown.
    try {
        writeFileAtomically(backupPath(), bytes);
    } catch (const PreferencesError& e) {
        m_warn(QStringLiteral("Preferences: the last good copy was not refreshed: ") +
               QString::fromUtf8(e.what()));
    }
}

}  // namespace tamrivel::desktop
