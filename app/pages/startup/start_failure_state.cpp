#include "pages/startup/start_failure_state.h"

#include <utility>

namespace tamrivel {

StartFailureState::StartFailureState(QString message, QString filePath, QString logPath, QObject* parent)
    : QObject(parent), m_message(std::move(message)), m_filePath(std::move(filePath)), m_logPath(std::move(logPath)) {}

}  // namespace tamrivel
