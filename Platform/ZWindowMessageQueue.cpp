/*
 * Keeps window messages in posting order, along with one event listener and one pump callback, all
 * behind a single mutex. Post adds at the back while Take and Peek look at the front, where a quit
 * message stays until Clear. The callbacks are copied under the lock but called outside it, so
 * they may use the queue themselves.
 */
#include "ZWindowMessageQueue.h"

ZWindowMessageQueue& ZWindowMessageQueue::Get()
{
    static ZWindowMessageQueue queue;
    return queue;
}

void ZWindowMessageQueue::Post(const ZWindowMessage& message)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    m_Messages.push_back(message);
}

bool ZWindowMessageQueue::Take(ZWindowMessage& message)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (m_Messages.empty())
        return false;
    message = m_Messages.front();
    // With Size, Quit, Activate queued, the first Take gives Size and each later one gives Quit;
    // Activate is not reached.
    if (message.Kind != ZWindowMessageKind::Quit)
        m_Messages.pop_front();
    return true;
}

bool ZWindowMessageQueue::Peek(ZWindowMessage& message) const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    if (m_Messages.empty())
        return false;
    message = m_Messages.front();
    return true;
}

bool ZWindowMessageQueue::HasQuit() const
{
    std::lock_guard<std::mutex> guard(m_Guard);
    // Searches the whole queue, so a quit is seen while older messages still wait before it.
    for (const ZWindowMessage& message : m_Messages) {
        if (message.Kind == ZWindowMessageKind::Quit)
            return true;
    }
    return false;
}

void ZWindowMessageQueue::Clear()
{
    std::lock_guard<std::mutex> guard(m_Guard);
    m_Messages.clear();
}

void ZWindowMessageQueue::SetEventListener(EventListener listener, void* context)
{
    // Function and context change under one lock, so a dispatch can't pair one listener with
    // another's context.
    std::lock_guard<std::mutex> guard(m_Guard);
    m_Listener = listener;
    m_ListenerContext = context;
}

void ZWindowMessageQueue::DispatchEvent(const void* event)
{
    EventListener listener = nullptr;
    void* context = nullptr;
    {
        // The mutex is not recursive: calling the listener with it held would deadlock as soon as
        // the listener posted. A listener replaced meanwhile may still get this one call, so its
        // context must outlive it.
        std::lock_guard<std::mutex> guard(m_Guard);
        listener = m_Listener;
        context = m_ListenerContext;
    }
    if (listener)
        listener(event, context);
}

void ZWindowMessageQueue::SetPump(Pump pump, void* context)
{
    std::lock_guard<std::mutex> guard(m_Guard);
    m_Pump = pump;
    m_PumpContext = context;
}

void ZWindowMessageQueue::RunPump()
{
    Pump pump = nullptr;
    void* context = nullptr;
    {
        // Released before the call for the same reason, since a pump posts messages and dispatches
        // events through this queue.
        std::lock_guard<std::mutex> guard(m_Guard);
        pump = m_Pump;
        context = m_PumpContext;
    }
    if (pump)
        pump(context);
}
