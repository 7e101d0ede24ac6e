#pragma once

namespace tamrivel {

// The focus length when nothing says otherwise: the "work_minutes" setting's default,
// a saved running session without its length, a recorded session without its minutes.
inline constexpr int kDefaultWorkMinutes = 25;

}  // namespace tamrivel
