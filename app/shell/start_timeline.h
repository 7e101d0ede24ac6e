#pragma once

// The start-up benchmark's timeline, and only that: when the environment variable
// TAMRIVEL_START_TIMELINE names a file, every step of the start marks itself there as
// one line "<wall-clock µs since the epoch> <step>", and the first frame drawn with
// the root view in place ends the list. Never set in normal use; unset, a mark costs
// one test of a flag.

class QQuickView;

namespace tamrivel {

void markStartStep(const char* step);

// Marks "first frame" at the first frame `view` draws with its root view in place.
void markFirstFrameOf(QQuickView* view);

}  // namespace tamrivel
