/*
 * Plays a sound file by running an installed command-line player with the file as its argument.
 * PlaySoundA first turns away requests it cannot serve, then finds the player, then runs it on the
 * calling thread or on a detached one. Both ways use the same time limit.
 */
#include "Platform/Win/Sound.h"

#include "Platform/Afx/String.h"
#include "Platform/Win/Process.h"

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

// The first player on PATH; empty when none is installed.
CString FindSoundPlayer() {
    for (const char* player : {"paplay", "pw-play", "aplay"}) {
        const CString found = FindProgramOnPath(player);
        if (!found.IsEmpty())
            return found;
    }
    return CString();
}

bool IsRegularFile(const char* file) {
    struct stat info {};
    return stat(file, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

BOOL PlaySoundA(LPCSTR sound, HMODULE /*module*/, DWORD flags) {
    if (!sound)
        return TRUE;
    // Named system sounds and resources do not exist here.
    if (!(flags & SND_FILENAME) || !IsRegularFile(sound))
        return FALSE;
    const CString player = FindSoundPlayer();
    if (player.IsEmpty())
        return FALSE;
    std::vector<CString> arguments{FileNameArgument(sound)};
    if (flags & SND_ASYNC) {
        // The player and arguments are captured by copy because the thread may outlive this call.
        // A failure to play goes unreported, since TRUE is returned without waiting.
        std::thread([player, arguments] {
            RunProgramAndWait(player, arguments, kSoundTimeLimitMs);
        }).detach();
        return TRUE;
    }
    return RunProgramAndWait(player, arguments, kSoundTimeLimitMs).Succeeded() ? TRUE : FALSE;
}
