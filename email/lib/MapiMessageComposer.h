#pragma once
// The complete text of a Simple MAPI message for the local mail system, made with the message
// model the SMTP road uses: the same header lines, MIME layout and codings.
#include "Platform/Mail/SimpleMapi.h"

class CMapiMessageComposer : public IMapiMessageComposer {
public:
    bool ComposeMessage(const MapiMessage& message, std::string& text) override;

    // The one composer the mailers install.
    static CMapiMessageComposer& Instance();
};
