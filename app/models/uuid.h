#pragma once

#include <QString>

namespace tamrivel {

// A new UUID version 7 as 36 lower-case characters (8-4-4-4-12). The first 48 bits
// are the Unix time in milliseconds; within one millisecond a 12-bit counter after
// the version nibble keeps ids strictly increasing, so ids made by one process sort
// in the order they were made. Thread-safe.
QString newUuid();

}  // namespace tamrivel
