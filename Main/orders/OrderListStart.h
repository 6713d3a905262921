#pragma once
// Small rules of the order-list window's start and commands that need no window: the start's
// tips, the stored choices brought within their lists, the e-mail template choice, the clicked
// row's custom values for the details sheet, and the colour command's orders.
#include "Platform/Afx/String.h"

#include <array>
#include <functional>
#include <vector>

class CListRowData;
class CViewField;

namespace OrderListStart {

// The introduction, then the tips in turn.
const std::vector<const char*>& Tips();
// Shows the introduction, then tips 2 onward until one is displayed: `show` says whether the
// text was displayed (a tip switched off is not, and the chain goes on).
void ShowStartTips(const std::function<bool(const char*)>& show);

// Whether the order-list window has not yet started over this site: recorded per site, as
// "FirstStartDone" under the site's own key, once the first start's questions were asked.
bool IsFirstStart(const CString& site);
void RecordFirstStartDone(const CString& site);

// A stored date choice beyond the list's last entry becomes the last entry; below it, it stays.
long ClampDateChoice(long stored, long entries);

// The e-mail template to select: the given index, or the previous one for -1, brought within the
// templates; -1 when there are none.
long ChooseEmailTemplate(long index, long previous, long templates);

// The details sheet's two tables from the clicked row: fixed values (class 11, ids 69 to 118) at
// id - 69 and entered values (class 12, ids 119 to 168) at id - 119.
struct CustomValueTables {
    std::array<CString, 50> Fixed;
    std::array<CString, 50> Entered;
};
CustomValueTables CustomValuesOfRow(const std::vector<const CViewField*>& columns, const CListRowData& row);

// The colour command over the selected rows: the order keys (rows without one are passed over)
// and each such row painted with the colour at once (white for "None", -1). Empty keys: no
// statement is to run.
CString ColourSelectedRows(const std::vector<CListRowData*>& selected, long rgb);
// "UPDATE [TOrder] SET nColourSeq = %ld where [nOrderSeq] in (%s)".
CString ColourStatement(long rgb, const CString& keys);

} // namespace OrderListStart
