#pragma once
// The notice file: the slot file of CLockFile with larger slots, one per distinct notice text.
// A notice is the addressee ("!FNKD!", "!RVT2!", "!ORDS!", "!FNCN!" or a PC's name), "||" and the
// content; a user message's content is the sender PC's name, "~~" and the message.
#include "Common/Files/LockFile.h"

class CMessageFile : public CLockFile {
public:
    static constexpr int kNoticeSlotSize = 544;

    CMessageFile(const CString& name, int maxSlots, int passInterval);
    ~CMessageFile() override = default;

    // Posts the text as a slot of its own (the text in both fields) and returns the status of
    // that take: 0 also when the text was already posted, 2 when the file is full. The slot stays
    // through the destructor only when the slot text is changed first.
    int WriteComputerSlot(const CString& folder, const CString& text);

    // Takes notices out and posts one in their place under one hold of the file in the folder, so
    // that two programs updating the same notice at once lose nothing. The edit gets every
    // notice's text in file order, marks those to take out and returns the text to post (nothing
    // posts nothing). Returns the status as EditSlots gives it; the object's own slot is untouched.
    int ReplaceNotices(const CString& folder, const SlotEdit& edit) { return EditSlots(folder, edit); }
};
