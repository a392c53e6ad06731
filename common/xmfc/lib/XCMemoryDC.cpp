/*
 * Recycles device-context handles through one static queue: construction pops a handle, or starts
 * with a null one when the queue is empty, and destruction pushes it back.
 */
#include "XCMemoryDC.h"

#include "Queue.h"

namespace
{
struct Pool
{
    Queue<platform::DcHandle> handles;
    int size = 0;
};

Pool& pool()
{
    static Pool p;
    return p;
}

platform::DcHandle takeHandle()
{
    Pool& p = pool();
    if (p.handles.IsEmpty())
        return platform::DcHandle();
    --p.size;
    return p.handles.Pop();
}
} // namespace

// The base takes the handle first, so selectedBitmap() reads what came with it.
XCMemoryDC::XCMemoryDC() : platform::DeviceContext(takeHandle()), m_initialBitmap(selectedBitmap()) {}

XCMemoryDC::~XCMemoryDC()
{
    if (isNull())
        return;
    Pool& p = pool();
    p.handles.Push(detach());
    ++p.size;
}

void XCMemoryDC::RestoreBitmap()
{
    if (!m_initialBitmap.isNull())
        selectBitmap(m_initialBitmap);
}

void XCMemoryDC::DeletePool()
{
    Pool& p = pool();
    p.handles.Clear();
    p.size = 0;
}

int XCMemoryDC::PoolSize() { return pool().size; }
