// The bulk add window's rows: a row filled by Find follows its quantity and price, prices may show
// including VAT, and only filled rows become order lines, net.
#include "Main/orders/BulkAddRows.h"

#include "Main/orders/OrderLinesEditor.h"
#include "support/Sandbox.h"

#include <gtest/gtest.h>

namespace {

const ProductPick kBulkMug{"MUG-1", "Blue mug", 10.0, 2.0, 20.0, 0.5, "", 7};
const ProductPick kBulkCup{"CUP-2", "Red cup", 5.0, 1.0, 20.0, 0.25, "", 8};

class BulkAddRowsTest : public vqtest::SandboxTest {};

TEST_F(BulkAddRowsTest, AFilledRowFollowsItsQuantityAndHandsBackTheLatestPnPWithItsOldTax) {
    CBulkAddRows rows("$");
    rows.FillRow(0, kBulkMug);
    rows.m_sQty[0] = "3";
    rows.RecalcRow(0);
    EXPECT_EQ(rows.m_sLineTotal[0], "$30.00");
    EXPECT_EQ(rows.m_sTax[0], "$6.00");
    EXPECT_EQ(rows.m_sPnPTax[0], "$0.40");
    EXPECT_EQ(rows.m_sWeight[0], "0.50KG");

    // The P&P starts no recalculation: its tax stays that of the P&P before.
    rows.m_sPnP[0] = "$4.00";
    const OrderLineSlot line = LineFromBulkRow(rows, 0);
    EXPECT_EQ(line.sItemID, "MUG-1");
    EXPECT_EQ(line.sSKU, "MUG-1");
    EXPECT_EQ(line.nQty, 3);
    EXPECT_EQ(line.nShipped, 0);
    EXPECT_DOUBLE_EQ(line.dPnP, 4.0);
    EXPECT_DOUBLE_EQ(line.dPnPTax, 0.4);
    EXPECT_DOUBLE_EQ(line.dTotal, 30.0);
}

TEST_F(BulkAddRowsTest, InclusivePricesShowGrossAndEveryFilledRowIsHandedBackNet) {
    CBulkAddRows rows("$");
    rows.m_bUseVATInclusivePrices = true;
    rows.FillRow(0, kBulkMug);
    rows.FillRow(3, kBulkCup);
    EXPECT_EQ(rows.m_sPrice[0], "$12.00");
    EXPECT_EQ(rows.m_sPrice[3], "$6.00");
    // Taxes come from net amounts even while gross is shown.
    EXPECT_EQ(rows.m_sTax[0], "$2.00");
    // A price typed into a row without code or quantity goes at its next recalculation.
    rows.m_sPrice[5] = "$9.00";
    rows.RecalcRow(5);
    EXPECT_EQ(rows.m_sPrice[5], "");

    CBulkAddRows cleared = rows;
    cleared.m_bUseVATInclusivePrices = false;
    cleared.InclusiveChanged();
    EXPECT_EQ(cleared.m_sPrice[0], "$10.00");
    EXPECT_EQ(cleared.m_sPrice[3], "$5.00");

    rows.Accept();
    EXPECT_EQ(rows.m_sPrice[0], "$10.00");
    EXPECT_EQ(rows.m_sPrice[3], "$5.00");
    EXPECT_EQ(rows.m_sPnP[3], "$1.00");
}

TEST_F(BulkAddRowsTest, ACurrencyOfAProductChangesLaterTextsAndAFailedFindEmptiesTheRow) {
    CBulkAddRows rows("$");
    ProductPick euro = kBulkCup;
    euro.sCurrency = "\xE2\x82\xAC";
    rows.FillRow(1, kBulkMug);
    rows.FillRow(2, euro);
    EXPECT_EQ(rows.m_sPrice[1], "$10.00");
    EXPECT_EQ(rows.m_sPrice[2], "\xE2\x82\xAC"
                                "5.00");
    rows.ClearRow(1, "");
    EXPECT_FALSE(rows.m_bRowFilled[1]);
    EXPECT_EQ(rows.m_sCode[1], "");
    EXPECT_EQ(rows.m_sPrice[1], "");
    EXPECT_EQ(rows.m_sQty[1], "");
    EXPECT_TRUE(rows.m_bRowFilled[2]);
}

TEST_F(BulkAddRowsTest, TheInclusiveChoiceIsSharedWithTheLineWindow) {
    CBulkAddRows rows("$");
    rows.m_bUseVATInclusivePrices = true;
    rows.Store();
    COrderItemValues line("$");
    line.ReadStored();
    EXPECT_TRUE(line.m_bUseVATInclusivePrices);
    CBulkAddRows again("$");
    again.ReadStored();
    EXPECT_TRUE(again.m_bUseVATInclusivePrices);
}

} // namespace
