#pragma once

// The key-value preferences file: small device state (device id, sync switch, the
// running session, counters, sound choices, the signed-in session) as one JSON file
// in the per-user data folder, readable by its owner only (mode 0600).
//
// Every write replaces the file atomically and then refreshes a copy beside it,
// "<file>.bak", so that a damaged file does not cost the device its id. Loading:
//  - main file readable and well-formed: it is used; the copy is not looked at;
//  - main file damaged or unreadable: the copy is used when it is well-formed (the
//    recovery is reported through the warning sink; the next write replaces the
//    damaged file); otherwise load() throws PreferencesError. A damaged file is never
//    replaced by an empty store;
//  - main file missing: the copy is used when present (reported as above) and an
//    empty store is the start of a new device when neither exists. A copy that is
//    present but damaged while the main file is missing is an error.
// A write that fails throws PreferencesError and changes nothing, in memory or on disk.
// Operations are small and synchronous; the class is thread-safe.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <variant>

namespace tamrivel::desktop {

class PreferencesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Preferences {
public:
    using Value = std::variant<bool, qint64, double, QString, QStringList>;
    using WarningSink = std::function<void(const QString&)>;

    static constexpr const char* kFileName = "preferences.json";

    // Reads `filePath` as described above. `warn` hears about a recovery from the
    // copy or a copy that could not be refreshed (default: qWarning).
    static std::unique_ptr<Preferences> load(const QString& filePath, WarningSink warn = {});

    QString filePath() const { return m_path; }
    QString backupPath() const { return m_path + QStringLiteral(".bak"); }

    bool contains(const QString& key) const;
    QStringList keys() const;

    // None when the key is missing; PreferencesError when it holds another type.
    std::optional<bool> getBool(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<QString> getString(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    // Each writes the file before it returns. A double must be finite.
    void setBool(const QString& key, bool value) { set(key, Value(value)); }
    void setInt(const QString& key, qint64 value) { set(key, Value(value)); }
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value) { set(key, Value(value)); }
    void setStringList(const QString& key, const QStringList& value) { set(key, Value(value)); }
    // Removing a missing key writes nothing.
    void remove(const QString& key);

private:
    Preferences(QString path, WarningSink warn);

    void set(const QString& key, Value value);
    void writeLocked(const std::map<QString, Value>& values);
    template <typename T>
    std::optional<T> get(const QString& key, const char* typeName) const;

    const QString m_path;
    WarningSink m_warn;
    mutable std::mutex m_mutex;
    std::map<QString, Value> m_values;
};

}  // namespace tamrivel::desktop
