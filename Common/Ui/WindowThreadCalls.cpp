/*
 * Hands a function from another thread to the receiver's thread through Qt's event queue and
 * blocks the caller until it has run. One mutex and one condition variable guard the closing flag
 * and the state of each call, so a call is either started or abandoned, not both. Dispatchers
 * share ownership of that state, which keeps it valid after this object is gone.
 */
#include "Common/Ui/WindowThreadCalls.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <condition_variable>
#include <mutex>

struct CWindowThreadCalls::State {
    std::mutex lock;
    std::condition_variable changed;
    bool closing = false;
    QPointer<QObject> receiver;
};

CWindowThreadCalls::CWindowThreadCalls(QObject* receiver) : m_pState(std::make_shared<State>()) {
    m_pState->receiver = receiver;
}

void CWindowThreadCalls::Close() {
    {
        std::lock_guard<std::mutex> hold(m_pState->lock);
        m_pState->closing = true;
    }
    m_pState->changed.notify_all();
}

CListWindowServer::Dispatcher CWindowThreadCalls::Dispatcher() const {
    std::shared_ptr<State> state = m_pState;
    return [state](const std::function<void()>& call) {
        // Queued from the window thread, the call would wait for an event that this same blocked
        // thread has to deliver.
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            call();
            return;
        }
        struct Job {
            bool started = false;
            bool done = false;
            bool abandoned = false;
        };
        auto job = std::make_shared<Job>();
        // A plain pointer to the caller's function is enough: the caller does not return while a
        // started call runs, and an abandoned one returns before using the pointer.
        const std::function<void()>* pending = &call;
        QPointer<QObject> receiver;
        {
            std::lock_guard<std::mutex> hold(state->lock);
            if (state->closing || !state->receiver)
                return;
            receiver = state->receiver;
        }
        QMetaObject::invokeMethod(
            receiver.data(),
            [state, job, pending] {
                {
                    std::lock_guard<std::mutex> hold(state->lock);
                    if (job->abandoned)
                        return;
                    job->started = true;
                }
                (*pending)();
                {
                    std::lock_guard<std::mutex> hold(state->lock);
                    job->done = true;
                }
                state->changed.notify_all();
            },
            Qt::QueuedConnection);
        std::unique_lock<std::mutex> hold(state->lock);
        // Closing frees only callers whose call has not started; a running call is waited for, as
        // it may use the caller's locals.
        state->changed.wait(hold, [&] { return job->done || (state->closing && !job->started); });
        if (!job->done)
            job->abandoned = true;
    };
}
