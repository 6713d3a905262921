#pragma once
// The journal a move of orders keeps beside the source site's database while it is under way: a
// heading line, the target site's name, then the move's own lines. The move writes and finishes
// it; a site's rename puts the new name in every journal that names the site as its target.
#include "Platform/Afx/String.h"

inline constexpr char kMoveJournalName[] = "MoveOrders.journal";
// The first line of a journal, so that a file of something else is never taken for one.
inline constexpr char kMoveJournalHeading[] = "Orders being moved";

// The journal's file in a site's folder.
CString MoveJournalPath(const CString& siteFolder);

// Puts the new name in the site folder's journal when it names the old one as its target, written
// whole through a part. True when there is nothing to change or the journal is rewritten.
bool RenameMoveJournalTarget(const CString& siteFolder, const CString& oldName, const CString& newName);
