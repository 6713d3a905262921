/*
 * A wizard page whose two label members are attached to template controls when the dialog is
 * initialised.
 */
#pragma once
// The quick setup wizard's welcome page.
#include "Common/Ui/ColourLabel.h"
#include "Platform/Ui/PropertyPageEx.h"

class CIntroPage : public CPropertyPageEx {
public:
    CIntroPage();

    BOOL OnSetActive() override;

protected:
    BOOL OnInitDialog() override;

private:
    CColourLabel m_label1;
    CColourLabel m_label2;
};
