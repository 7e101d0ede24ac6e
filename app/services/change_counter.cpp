#include "services/change_counter.h"

namespace tamrivel {

ChangeCounter::ChangeCounter(QObject* parent) : QObject(parent) {}

void ChangeCounter::raise() {
    ++m_value;
    emit changed(m_value);
}

}  // namespace tamrivel
