#pragma once
// OpenSSL writes to its socket with write(), which raises SIGPIPE when the peer has gone; that
// would end the program. While the object lives the calling thread blocks SIGPIPE, and a SIGPIPE
// raised meanwhile is taken away before the old mask comes back: the write fails with EPIPE.
#include <signal.h>

class CSigPipeBlock {
public:
    CSigPipeBlock();
    ~CSigPipeBlock();
    CSigPipeBlock(const CSigPipeBlock&) = delete;
    CSigPipeBlock& operator=(const CSigPipeBlock&) = delete;

private:
    sigset_t m_oldMask;
    bool m_bWasPending = false;
};
