#pragma once
// eDirectory order exports: the osCommerce/CRE layout without its last three columns, read as that
// importer reads it but for the points its rules name. A 38-column osCommerce export is read too.
#include "Main/channels/OsCommerceImport.h"

class CEdirectoryImport : public COsCommerceImport {
public:
    explicit CEdirectoryImport(const OrderImporterValues& values);

    static ChannelImportParameters ImportParameters();
    static constexpr int kOrderType = 12;
    static constexpr long kChannel = 11;
    static constexpr long kDateLayout = 11;

protected:
    // No settings of its own.
    void ReadSettings() override;
};
