#pragma once
// The keyless scrambler for passwords, connection records and slot texts kept in settings, the
// order database and the lock and notice files. It hides text from a casual look only: there is
// no key, every installation scrambles a text the same way, and other programs that read the same
// settings decode it with the same constants.
#include "Platform/Afx/String.h"

// encode: each byte becomes two lower-case hex digits, with a separator after every long run of
// bytes; otherwise the hex text is turned back into bytes. The output may be the input object.
void TextScrambler(bool encode, const CString& input, CString& output);

// The plain form: lock and notice file slots, user-to-user messages.
void ScrambleText(const CString& plain, CString& scrambled);
void UnscrambleText(const CString& scrambled, CString& plain);

// The reversing form: passwords, import-type settings, the SQL Server login, connection records,
// e-mail server settings.
void ScrambleTextReversed(const CString& plain, CString& scrambled);
void UnscrambleTextReversed(const CString& scrambled, CString& plain);
