#include "Main/channels/EdirectoryImport.h"

namespace {

constexpr int kColumns = 35;

} // namespace

ChannelImportParameters CEdirectoryImport::ImportParameters() {
    ChannelImportParameters parameters = COsCommerceImport::ImportParameters();
    parameters.orderType = kOrderType;
    parameters.channel = kChannel;
    parameters.title = ErrorTitle("Edirectory Import Base");
    parameters.expectedHeader = ExportHeader(kColumns);
    parameters.layouts = {{kColumns, CString()}};
    // ProductRef to ProductQty: six item values a row.
    parameters.itemColumns = {30, 31, 32, 33, 34, 35};
    return parameters;
}

CEdirectoryImport::CEdirectoryImport(const OrderImporterValues& values)
    : COsCommerceImport(ImportParameters(), values, [] {
          ExportRules rules;
          rules.paidStatus = false;
          rules.recomputeForModel2 = false;
          rules.telephoneAndAttributes = false;
          rules.nearestPence = false;
          rules.balanceByModel = false;
          rules.rewriteGrandTotal = false;
          rules.remainderBySettings = false;
          return rules;
      }()) {}

// The tax model 0 stands for the osCommerce steps that eDirectory shares: prices taken as net
// unless the order was recomputed, postage and goods from the file's totals.
void CEdirectoryImport::ReadSettings() {
    m_nModel = 0;
    m_nDateLayout = kDateLayout;
}
