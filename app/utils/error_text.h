#pragma once

// The text of a caught error for a log line: what() of a std::exception, "unknown
// error" for anything else or for none.

#include <QString>

#include <exception>

namespace tamrivel {

QString errorText(std::exception_ptr error);

}  // namespace tamrivel
