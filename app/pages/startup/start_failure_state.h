#pragma once

// What the window of a failed start shows: the failure's text, the file it concerns
// and the log file, either of the two paths empty when there is none. Made by the
// start sequence, which hears the close button through closeRequested.

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace tamrivel {

class StartFailureState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the start sequence")
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString filePath READ filePath CONSTANT)
    Q_PROPERTY(QString logPath READ logPath CONSTANT)

public:
    StartFailureState(QString message, QString filePath, QString logPath, QObject* parent = nullptr);

    QString message() const { return m_message; }
    QString filePath() const { return m_filePath; }
    QString logPath() const { return m_logPath; }

    Q_INVOKABLE void close() { emit closeRequested(); }

signals:
    void closeRequested();

private:
    QString m_message;
    QString m_filePath;
    QString m_logPath;
};

}  // namespace tamrivel
