#pragma once
// A file is written under a name of its own beside its target and renamed over it once complete,
// so that a reader, a kill or a power cut finds the old file or the new one, never a part of one.
// The part's name, "<target>.<pid>.<n>.part", tells the parts of a writer that was killed from
// those still being written; the writer also holds a lock on its part while the part is open, for a
// writer whose process id means nothing here (another machine on a shared folder, another pid
// namespace).
#include "Platform/Afx/String.h"

#include <cstddef>

// Creates a new, empty part for the target, locked while the descriptor stays open. Returns its
// descriptor (-1 when it cannot be made).
int OpenPartFile(const CString& target, CString& partPath);

// Writes all of the data, going on after short writes; false on a failure.
bool WriteToPart(int fd, const void* data, size_t length);

// Copies a whole file into an open part, from its start.
bool CopyFileIntoPart(const CString& source, int fd);

// Flushes the part to the disk, closes it, renames it over the target and flushes the folder, so
// that the new name survives a power cut. Any failure removes the part and leaves the target alone.
bool CommitPartFile(int fd, const CString& partPath, const CString& target);

// Copies the source over the target through a part, so that a reader of the target never finds it
// half copied. A missing source leaves the target alone; false when nothing was copied.
bool CopyFileOver(const CString& source, const CString& target);

// Removes the parts in the folder whose writers are no longer running.
void RemoveStalePartFiles(const CString& folder);
// Removes the parts of the one target whose writers are no longer running; other files' parts stay.
void RemoveStalePartsOf(const CString& target);

// The folder a file is in ("." for a bare name), as the functions above take it.
CString FolderOfFile(const CString& path);
