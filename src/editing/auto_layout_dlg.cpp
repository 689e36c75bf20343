// The automatic layout's count dialog.
#include "editing/auto_layout_dlg.h"

#include "platform/host.h"
#include "resource_ids.h"

#include <algorithm>
#include <cstdlib>
#include <string>

CAutoLayoutDlg::CAutoLayoutDlg() : CDialog(IDD_AUTO_LAYOUT) {}

bool CAutoLayoutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_MostX = m_CountX;
    m_MostY = m_CountY;
    const struct {
        unsigned id;
        int count;
    } lists[] = {{IDC_AUTO_LAYOUT_X, m_CountX}, {IDC_AUTO_LAYOUT_Y, m_CountY}};
    for (const auto& list : lists) {
        ResetContent(list.id);
        for (int n = 1; n <= list.count; ++n)
            AddString(list.id, std::to_string(n));
        SetCurSel(list.id, 0);
    }
    return true;
}

namespace {

// A typed count as a number, held to `most`; 0 for a text that is no
// positive number.
int TypedCount(const std::string& text, int most)
{
    const long typed = std::strtol(text.c_str(), nullptr, 10);
    if (typed <= 0)
        return 0;
    // More copies than the table holds would overlap its edges, and a count
    // in the thousands would take minutes or all the memory to place.
    return static_cast<int>(std::min<long>(typed, most));
}

}  // namespace

void CAutoLayoutDlg::OnOK()
{
    const int x = TypedCount(GetDlgItemText(IDC_AUTO_LAYOUT_X), m_MostX);
    const int y = TypedCount(GetDlgItemText(IDC_AUTO_LAYOUT_Y), m_MostY);
    // A count that is no positive number falls back to a single copy.
    if (x <= 0 || y <= 0) {
        m_CountX = m_CountY = 1;
    } else {
        m_CountX = x;
        m_CountY = y;
    }
    EndDialog(IDOK);
}
