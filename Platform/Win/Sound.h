#pragma once
// PlaySoundA for sound files: the file is played by the desktop's sound player, the first of
// paplay, pw-play and aplay found on PATH, started without a shell and ended at a time limit.
// Without a player, or for a file that is not there, nothing plays and the result is FALSE.
#include "Platform/Afx/WinTypes.h"

using HMODULE = void*;

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_FILENAME = 0x00020000;

// A sound longer than this is cut off.
constexpr DWORD kSoundTimeLimitMs = 60000;

// Only SND_FILENAME sounds are known here; a null sound stops nothing and gives TRUE. With
// SND_ASYNC the call returns once the player has been found and the file checked, and the player
// runs on a thread of its own.
BOOL PlaySoundA(LPCSTR sound, HMODULE module, DWORD flags);
