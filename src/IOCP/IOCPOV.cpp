/*
 * Resets nodes and splices them in and out of circular lists, where a sentinel spares the null
 * checks.
 */
#include "IOCP/IOCPOV.h"

namespace iocp {

void IOCPOV::Reset()
{
    handle = -1;
    buffer.clear();
    operation = IOCPOpFree;
    done = false;
    bytes = 0;
    handler = nullptr;
    retries = 0;
    inFlight = 0;
}

void NodeList::Append(IOCPOV& node)
{
    node.prev = head_.prev;
    node.next = &head_;
    head_.prev->next = &node;
    head_.prev = &node;
}

void NodeList::Unlink(IOCPOV& node)
{
    node.prev->next = node.next;
    node.next->prev = node.prev;
    // Linked to itself, the node can be unlinked again without harm.
    node.next = node.prev = &node;
}

} // namespace iocp
