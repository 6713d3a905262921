/*
 * Routes unattended-run questions and lines through one atomic pointer to a sink the installer
 * keeps alive; each reader loads it once, so test and call see the same sink.
 */
#include "Platform/Win/UnattendedSink.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<CUnattendedSink*> g_sink{nullptr};
}

CUnattendedSink* SetUnattendedSink(CUnattendedSink* sink) {
    return g_sink.exchange(sink);
}

bool IsUnattendedRun() {
    CUnattendedSink* sink = g_sink.load();
    return sink && sink->IsUnattended();
}

void WriteUnattendedLine(const CString& text) {
    if (CUnattendedSink* sink = g_sink.load())
        sink->WriteLine(text);
    else
        std::fprintf(stderr, "%s\n", static_cast<const char*>(text));
}
