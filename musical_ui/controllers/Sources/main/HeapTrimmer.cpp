#include "HeapTrimmer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace mivo::qt {

HeapTrimmer::HeapTrimmer()
{
    timer_.setSingleShot(true);
    timer_.setInterval(kSettleMs);
    QObject::connect(&timer_, &QTimer::timeout, [] { Trim(); });
}

void HeapTrimmer::Schedule()
{
    timer_.start();
}

bool HeapTrimmer::Trim()
{
#if defined(__GLIBC__)
    // Also hands back free pages inside the heap, not only at its top.
    return malloc_trim(0) != 0;
#else
    return false;
#endif
}

} // namespace mivo::qt
