// The expansion's text core, without a database: what the sources give is set by each case.
#include "Main/documents/OrderMacroExpander.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Three order lines whose values are a letter and the line number, so an expected "K2" shows both
// which array and which line a key read. All item arrays are filled together to keep their indexes
// in step.
OrderSubstRecord ThreeLineRecord() {
    OrderSubstRecord r;
    r.Invoice.sName = "Ann Buyer";
    r.SalesNum = "123456789012";
    r.Currency = "\xC2\xA3";
    // The literal is split because a hex escape takes in all hex digits that follow; unsplit, the
    // 1 and 2 of the amount would become part of the escape.
    r.GrandTotal = "\xC2\xA3"
                   "12.00";
    for (int i = 1; i <= 3; ++i) {
        CString n;
        n.Format("%d", i);
        r.ItemIDs.Add("I" + n);
        r.ItemTitles.Add("Title " + n);
        r.ItemSKUs.Add("K" + n);
        r.ItemQtys.Add(i == 3 ? "3" : "1");
        r.ItemPrices.Add("P" + n);
        r.ItemVATRates.Add("V" + n);
        r.ItemTaxes.Add("T" + n);
        r.ItemTotals.Add("S" + n);
        r.ItemWeights.Add("W" + n);
        r.ItemShipped.Add("D" + n);
        r.ItemProductSeqs.Add(static_cast<UINT>(i));
    }
    return r;
}

// Runs both stages. Expansion yields text that still knows which characters came from data, and
// finishing turns it into output, escaping data when HTML is on. Both must use the same options.
std::string Expand(const CString& templateText, const OrderSubstRecord& record,
                   const OrderMacroOptions& options, OrderMacroSources& sources) {
    return FinishOrderMacroText(ExpandOrderMacroText(ValueText(templateText), record, options, sources),
                                options.html)
        .GetString();
}

// Uses sources with nothing set, for cases that need no file, database or user macro.
std::string Expand(const CString& templateText, const OrderSubstRecord& record,
                   const OrderMacroOptions& options = {}) {
    OrderMacroSources sources;
    return Expand(templateText, record, options, sources);
}

struct TextCase {
    const char* name;
    const char* templateText;
    std::string expected;
    // Defaults to plain options, so a case names its own only when it depends on them.
    OrderMacroOptions options = {};
};

TEST(OrderMacroExpanderTest, KeysOfTheRecordAndPrintControls) {
    OrderMacroOptions plain;
    plain.html = false;
    OrderMacroOptions highlight;
    highlight.quantityHighlight = true;
    // The empty key marks where the quantity goes: 3 becomes "<b>3</b>", while 1 is printed
    // without the pattern.
    highlight.highlightPattern = "<b>[%%]</b>";
    OrderMacroOptions print;
    print.printWidth = 640;
    print.printHeight = 480;
    print.messageHeight = 20;
    // With ink saver on, the key gives nothing and the cell keeps no background; the case after it
    // shows the black background without it.
    print.inkSaver = true;
    // Removed keys leave the blanks around them. In the "K2" case two of the four keys vanish, so
    // the three separating blanks stand together before the supplier key that stays. In the long
    // run of line keys, "D21" is shipped value D2 followed by quantity 1.
    const std::vector<TextCase> cases{
        {"no key: only the pound and euro signs change", "<p>5 \xC2\xA3 and 6 \xE2\x82\xAC ë</p>",
         "<p>5 &pound; and 6 &euro; ë</p>"},
        {"plain text keeps the signs", "5 \xC2\xA3 [%GRAND_NONE%]", "5 \xC2\xA3 [%GRAND_NONE%]", plain},
        {"order keys and a formatted number", "[%INV_CUST_NAME%]: [%ORD_NUM_FORMATTED%] [%ORD_GRAND_TOTAL%]",
         "Ann Buyer: 1234-5678-9012 &pound;12.00"},
        {"an unknown key stays; letter case counts", "[%ord_num%] [%NO_SUCH%]", "[%ord_num%] [%NO_SUCH%]"},
        {"lines 4 to 22 become empty, 30 too while [%ITEM remains; 201 stays",
         "[%ITEM_SKU1%]|[%ITEM_SKU3%]|[%ITEM_SKU4%]|[%ITEM_SKU22%]|[%ITEM_SKU30%]|[%ITEM_SKU201%]",
         "K1|K3||||[%ITEM_SKU201%]"},
        {"keys past 22 go while their family is in the text; past 200 they stay",
         "[%ITEM_SKU2%] [%PRODUCT_SKU23%] [%SUPPLIER_ADD199-3%] [%SUPPLIER_ADD201-1%]",
         "K2   [%SUPPLIER_ADD201-1%]"},
        {"all ten line keys",
         "[%ITEM_ID2%][%ITEM_TITLE2%][%ITEM_PRICE2%][%ITEM_VAT_RATE2%][%ITEM_TAX2%]"
         "[%ITEM_TOTAL2%][%ITEM_WEIGHT2%][%ITEM_SHIPPED_QTY2%][%ITEM_QTY2%]",
         "I2Title 2P2V2T2S2W2D21"},
        {"quantity highlight: 3 is highlighted, 1 is not", "[%ITEM_QTY3%] [%ITEM_QTY1%]", "<b>3</b> 1",
         highlight},
        {"print controls with ink saver",
         "[%PRINT_WIDTH%]x[%PRINT_HEIGHT%]/[%PRINT_MESSAGE_HEIGHT%][%BLANK%]"
         "<td [%INK_SAVER%]>",
         "640x480/20<td >", print},
        {"without ink saver the cell is black", "<td [%INK_SAVER%]>", "<td bgcolor=\"#000000\">"},
        {"reprint without a database is empty", "[%REPRINT%]x", "x"},
        {"a single file marker stays", "a #=# b", "a #=# b"},
        {"a value block without a formatter keeps its text", "#!#5#!#", "5"},
    };
    // Shared by all cases; expansion takes it as const, so no case can disturb the next.
    const OrderSubstRecord record = ThreeLineRecord();
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Expand(c.templateText, record, c.options), c.expected);
    }
}

// The five address entries become six lines at width 10, as "Flat 12 Long Road" is cut in two.
// With 2 labels the block is filled up to eight lines, each ended by a break: five breaks after
// the first lines, then three from "UK" on. With 8 labels breaks stand just between the lines.
TEST(OrderMacroExpanderTest, AddressBlocksBreakAtTheWidthAndPadToEightLines) {
    OrderSubstRecord r;
    for (const char* line : {"Ann", "Flat 12 Long Road", "Leeds", "LS1", "UK"})
        r.InvoiceAddress.Add(line);
    r.DeliveryAddress.Add("Bob <b>");
    struct Case {
        int labels, width;
        std::string invoice;
    };
    const std::vector<Case> cases{
        {2, 10, "Ann<br>Flat 12<br>Long Road<br>Leeds<br>LS1<br>UK<br><br><br>"},
        {8, 10, "Ann<br>Flat 12<br>Long Road<br>Leeds<br>LS1<br>UK"},
        {8, 35, "Ann<br>Flat 12 Long Road<br>Leeds<br>LS1<br>UK"},
        // A width below 1 would never end: it counts as 35.
        {8, 0, "Ann<br>Flat 12 Long Road<br>Leeds<br>LS1<br>UK"},
        {8, -4, "Ann<br>Flat 12 Long Road<br>Leeds<br>LS1<br>UK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invoice);
        OrderMacroOptions options;
        options.labelCount = c.labels;
        // Limits the length of one address line; at 35 the 17 characters of the street fit
        // unbroken.
        options.addressBlockWidth = c.width;
        EXPECT_EQ(Expand("[%INV_ADD%]", r, options), c.invoice);
    }
    OrderMacroOptions options;
    options.labelCount = 8;
    // Delivery lines are data too, so the angle brackets are escaped while the breaks between
    // lines are markup.
    EXPECT_EQ(Expand("[%DEL_ADD%]", r, options), "Bob &lt;b&gt;");
}

TEST(OrderMacroExpanderTest, UserMacrosByKind) {
    OrderSubstRecord record;
    std::vector<std::string> checked, read;
    OrderMacroSources sources;
    sources.blankImagePath = "/prog/blank.gif";
    // Notes each path asked about, so the test can check which files were looked at as well as the
    // output.
    sources.fileExists = [&](const CString& path) {
        checked.push_back(path.GetString());
        return path == "/files/logo.png" || path == "/files/foot.htm";
    };
    sources.readFile = [&](const CString& path) {
        // Notes each path read; the logo exists too but must not appear here, since an image is
        // linked and not read.
        read.push_back(path.GetString());
        return CString("<i>[%ORD_NUM%]</i>");
    };
    sources.userMacros = {
        {"[%LOGO%]", 1, "/files/logo.png"},
        {"[%GONE%]", 1, "/files/none.png"},
        {"[%FOOT%]", 1, "/files/foot.htm"},
        {"[%UNUSED%]", 1, "/files/unused.png"},
        {"[%WEB%]", 2, "example.com/a.png"},
        {"[%SAFE%]", 2, "https://example.com"},
        {"[%NOWEB%]", 2, ""},
        {"[%MSG%]", 0, "Thanks <b>[%INV_CUST_NAME%]</b>"},
    };
    // The brackets tell template from data: the file's own italic tags survive, while the order
    // number expanded inside them comes out as S&lt;1&gt;.
    record.SalesNum = "S<1>";
    record.Invoice.sName = "Ann";
    const std::string out =
        Expand("[%LOGO%]|[%GONE%]|[%FOOT%]|[%WEB%]|[%SAFE%]|[%NOWEB%]|[%MSG%]", record, {}, sources);
    EXPECT_EQ(out, "file:///files/logo.png|file:///prog/blank.gif|<i>S&lt;1&gt;</i>|http://example.com/a.png|"
                   "https://example.com|http://|Thanks <b>Ann</b>");
    // A file macro whose key is not in the text is not looked at.
    EXPECT_EQ(checked, (std::vector<std::string>{"/files/logo.png", "/files/none.png", "/files/foot.htm"}));
    EXPECT_EQ(read, (std::vector<std::string>{"/files/foot.htm"}));
}

// Text from the order must print as typed, even when it looks like a key, a file block or a value
// block. The sources below would leave a trace if it were taken for one: a path in the read list,
// a count, or the word "Shop".
TEST(OrderMacroExpanderTest, DataIsNeverAKeyNorABlockMarker) {
    OrderSubstRecord record;
    record.Invoice.sName = "<script>alert('x')</script>";
    // Holds an order key, a file block, a value block and a company key at once. In the output
    // they differ from this text just by the escaped angle brackets.
    record.Notes = "[%ORD_NUM%] #=#/etc/passwd#=# #!#<!>DELETE FROM TOrder#!# [%COMPANY_NAME%]";
    record.SalesNum = "S-1";
    // Index 0 belongs to the key numbered 1. This value is ordinary data, so the key in it stays
    // unexpanded.
    record.CustomValues[0] = "[%INV_CUST_NAME%]";
    // A field definition's stand-in for an empty custom value is the user's text, HTML and all.
    record.CustomValues[1] = "<i>[%ORD_NUM%]</i>";
    // Turns the value at this index into template text: its italic tags are kept and its key
    // becomes S-1.
    record.CustomValueFromField[1] = true;
    std::vector<std::string> read;
    int formatted = 0;
    OrderMacroSources sources;
    sources.readFile = [&](const CString& path) {
        read.push_back(path.GetString());
        return CString("FILE");
    };
    sources.formatValues = [&](const ValueText& inner, const CString&) {
        ++formatted;
        return inner.text;
    };
    sources.companyMacros = [](const CString& keys) {
        CString done = keys;
        // Would change the company key inside the notes if data reached this function as keys; the
        // expected output keeps that key.
        done.Replace("[%COMPANY_NAME%]", "Shop");
        return done;
    };
    // The template puts file markers around an order key. Since the text between them then comes
    // from data, it is not taken as a path and the result is "#=#S-1#=#".
    const std::string out = Expand(
        "<p>[%INV_CUST_NAME%]</p><p>[%NOTES%]</p>[%CUSTOM_ENTERED1%] #=#[%ORD_NUM%]#=#[%CUSTOM_ENTERED2%]",
        record, {}, sources);
    EXPECT_EQ(out,
              "<p>&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;</p><p>[%ORD_NUM%] #=#/etc/passwd#=# "
              "#!#&lt;!&gt;DELETE FROM TOrder#!# [%COMPANY_NAME%]</p>[%INV_CUST_NAME%] #=#S-1#=#<i>S-1</i>");
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(formatted, 0);

    // The same texts printed plainly come out as they are.
    OrderMacroOptions plain;
    // Escaping belongs to HTML output; with it off, the same name keeps its tags and quotes.
    plain.html = false;
    EXPECT_EQ(Expand("[%INV_CUST_NAME%]", record, plain, sources), "<script>alert('x')</script>");
}

TEST(OrderMacroExpanderTest, FileAndValueBlocksOfTheTemplate) {
    OrderSubstRecord record;
    record.Currency = "$";
    record.GrandTotal = "$3<";
    std::vector<std::string> read, currencies;
    OrderMacroSources sources;
    sources.readFile = [&](const CString& path) {
        read.push_back(path.GetString());
        return CString("<hr>");
    };
    sources.formatValues = [&](const ValueText& inner, const CString& currency) {
        currencies.push_back(currency.GetString());
        // The brackets show exactly which text the formatter was given and that its result took
        // the place of the block.
        return "[" + inner.text + "]";
    };
    // Two file blocks name the same path, two value blocks hold a plain x and a data key, and one
    // marker has no partner. The less-than sign from the total is still escaped after passing
    // through the formatter, so its data mark survives.
    const std::string out =
        Expand("a#=#/t/f.htm#=#b#=#/t/f.htm#=#c #!#x#!# #!#[%ORD_GRAND_TOTAL%]#!# #=#", record, {}, sources);
    // The file is read once for both blocks; a value holding data is data; the lone marker stays.
    EXPECT_EQ(out, "a<hr>b<hr>c [x] [$3&lt;] #=#");
    EXPECT_EQ(read, (std::vector<std::string>{"/t/f.htm"}));
    // The formatter runs once for each value block and receives the record's currency each time.
    EXPECT_EQ(currencies, (std::vector<std::string>{"$", "$"}));
}

TEST(OrderMacroExpanderTest, ReplaceTemplateKeyKeepsTheMarks) {
    ValueText text("a[%K%]b");
    // Adds the same key again, this time as data, so that one text holds both a real key and a
    // lookalike.
    text.AppendData("[%K%]");
    // The result counts replacements: 1, because the lookalike is passed over.
    EXPECT_EQ(ReplaceTemplateKey(text, "[%K%]", ValueText::Data("<")), 1);
    EXPECT_EQ(text.text, CString("a<b[%K%]"));
    // One mark for each character, 0 for template and 1 for data. Here "a" is 0, the inserted "<"
    // is 1, "b" is 0, and the five characters of the data key are 1.
    EXPECT_EQ(text.fromData, std::string("01011111"));
    // A key split between template and data is no key.
    ValueText split("x[%K");
    // The joined text reads "x[%K%]", but its marks change in the middle of the key, so the search
    // gives -1.
    split.AppendData("%]");
    EXPECT_EQ(FindTemplateKey(split, "[%K%]"), -1);
}

} // namespace
