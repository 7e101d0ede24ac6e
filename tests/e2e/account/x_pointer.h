#pragma once

// The X server's pointer, as a person's mouse, for tests and benchmarks that drive the
// real program from another process: moves, clicks and wheel notches at screen
// coordinates through XTest.

#include <QPoint>

#include <functional>

struct xcb_connection_t;

namespace tamrivel::test {

class XPointer {
public:
    XPointer();
    ~XPointer();
    XPointer(const XPointer&) = delete;
    XPointer& operator=(const XPointer&) = delete;

    bool ok() const { return m_root != 0; }
    void moveTo(QPoint at);
    // Press and release at `at`; `beforeRelease` runs between the two (to time a click).
    void click(QPoint at, const std::function<void()>& beforeRelease = {});
    // One notch of the wheel: down scrolls a page towards its end.
    void wheel(QPoint at, bool down);

private:
    void sync();
    xcb_connection_t* m_connection = nullptr;
    unsigned m_root = 0;
};

}  // namespace tamrivel::test
