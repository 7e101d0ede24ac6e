#pragma once

// The about page: the mascot, the product's name, its version once read, a line on what
// it is, and links to the website, its privacy and terms pages and the licences of the
// open-source software in the app. Links open in the browser through the link service,
// which says so when one cannot be opened. The licences page lists the components and
// opens each one's notice.

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

namespace tamrivel {

class AboutPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("showAboutPage() opens the page with its state")
    // Empty until read; a failed read leaves it empty and the page shows no version line.
    Q_PROPERTY(QString version READ version NOTIFY versionChanged)

public:
    using VersionReader = std::function<QCoro::Task<QString>()>;

    // `readVersion`: the package information's version (the default reads the app's).
    explicit AboutPageState(VersionReader readVersion = {}, QObject* parent = nullptr);

    QString version() const { return m_version; }

    // The product website's home page, and its "/privacy" and "/terms" pages.
    static QString websiteAddress();
    Q_INVOKABLE void openWebsite();
    Q_INVOKABLE void openPrivacy();
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE void showLicenses();
    Q_INVOKABLE void back();

signals:
    void versionChanged();

private:
    QCoro::Task<void> loadVersion(VersionReader readVersion);

    QString m_version;
};

// The licences page: headed with the app's name and the version it was opened with.
class LicensesPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the about page opens it")
    Q_PROPERTY(QString version READ version CONSTANT)
    // {name, licence, licenceZh, noticeFile} per component.
    Q_PROPERTY(QVariantList components READ components CONSTANT)

public:
    explicit LicensesPageState(const QString& version, QObject* parent = nullptr);

    QString version() const { return m_version; }
    QVariantList components() const;

    Q_INVOKABLE void openNotice(int index);
    Q_INVOKABLE void back();

private:
    QString m_version;
};

// One component's notice: its name, its licence and the full text.
class LicenseTextPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the licences page opens it")
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString text READ text CONSTANT)

public:
    LicenseTextPageState(const QString& name, const QString& text, QObject* parent = nullptr);

    QString name() const { return m_name; }
    QString text() const { return m_text; }

    Q_INVOKABLE void back();

private:
    QString m_name;
    QString m_text;
};

}  // namespace tamrivel
