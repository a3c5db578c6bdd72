// Recovery points and Escape. Escape abandons the current command: it throws EscapeSignal,
// and each recovery point is a try/catch around its loop that catches it. EscapeSignal
// derives from nothing, so handlers of std::exception never swallow it.
#pragma once

namespace cv {

struct EscapeSignal {};

[[noreturn]] inline void Escape() { throw EscapeSignal{}; }

}  // namespace cv
