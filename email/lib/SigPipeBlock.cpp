/*
 * Blocks SIGPIPE in the calling thread's mask and later puts the saved mask back, so an object
 * must end on the thread that made it.
 */
#include "email/lib/SigPipeBlock.h"

#include <pthread.h>
#include <time.h>

namespace {

sigset_t SigPipeOnly() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool SigPipePending() {
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

} // namespace

CSigPipeBlock::CSigPipeBlock() {
    sigset_t block = SigPipeOnly();
    pthread_sigmask(SIG_BLOCK, &block, &m_oldMask);
    m_bWasPending = SigPipePending();
}

CSigPipeBlock::~CSigPipeBlock() {
    // A SIGPIPE pending before the constructor ran is left for its owner.
    if (!m_bWasPending && SigPipePending()) {
        sigset_t only = SigPipeOnly();
        // The zero timeout makes this a poll that cannot hang.
        timespec now{};
        sigtimedwait(&only, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}
