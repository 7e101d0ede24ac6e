#pragma once

#include <QStringList>
#include <QtGlobal>

namespace tamrivel::test {

// Every debug line printed while it lives; other messages pass through unchanged.
class DebugCapture {
public:
    DebugCapture() {
        s_current = this;
        m_previous = qInstallMessageHandler(&DebugCapture::handle);
    }
    ~DebugCapture() {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;
    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (type == QtDebugMsg && s_current) s_current->lines << message;
        if (s_current && s_current->m_previous) s_current->m_previous(type, context, message);
    }
    static inline DebugCapture* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
};

}  // namespace tamrivel::test
