// Control states, data exchange and the dialog's life through the host.
#include "ui/dialog.h"

#include "platform/host.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "ui/dialog_template.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace {

// Whether `convert` reads the whole text (blanks around allowed); `value` is
// set only then.
template <class T, class Convert>
bool ParseWholeText(const std::string& text, T& value, Convert convert)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtod and strtol set errno only on a range error, so a value left over from an earlier call
    // would otherwise refuse good text.
    errno = 0;
    T v = convert(begin, &end);
    // No digits at all ("", "abc") leaves end at begin; a value too large to hold gives ERANGE.
    // Leading blanks are skipped by the conversion itself.
    if (end == begin || errno == ERANGE)
        return false;
    // Trailing blanks are allowed: "12 " is accepted, while "12x" stops at 'x' and is refused.
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    value = v;
    return true;
}

}  // namespace

// Only the first failure of an exchange is reported and remembered as the failed control; the
// exchange helpers check Failed() first and skip the rest, so the user sees one message.
void CDataExchange::Fail(unsigned id, const std::string& message)
{
    if (m_Failed)
        return;
    m_Failed = true;
    m_Dialog.m_FailedControl = id;
    AfxMessageBox(message, MB_OK | MB_ICONEXCLAMATION);
}

CDialog::CDialog(unsigned templateId) : m_TemplateId(templateId) {}

// Only an open modeless dialog is closed here; a modal one is closed by DoModal before it returns.
CDialog::~CDialog()
{
    if (m_Open && !m_Modal)
        DestroyWindow();
}

// Only the template, controls and caption are copied; the other dialog's handlers are not taken
// over.
CDialog::CDialog(const CDialog& other)
    : m_TemplateId(other.m_TemplateId), m_Controls(other.m_Controls), m_Caption(other.m_Caption)
{
}

CDialog& CDialog::operator=(const CDialog& other)
{
    // Handlers stay those this object registered: they refer to its members.
    if (this != &other) {
        m_TemplateId = other.m_TemplateId;
        m_Controls = other.m_Controls;
        m_Caption = other.m_Caption;
    }
    return *this;
}

int CDialog::DoModal()
{
    if (m_Open)
        return -1;
    m_Open = true;
    m_Modal = true;
    m_Shown = true;
    // IDCANCEL is the default, so a run that ends without EndDialog being given another result
    // counts as cancelled.
    m_Result = IDCANCEL;
    m_FailedControl = 0;
    // Each run starts from the template's controls, before OnInitDialog fills them.
    ResetControls();
    if (Host().HasWindows()) {
        Host().RunModalDialog(*this);
    } else {
        // Without windows, nobody can answer: initialisation runs, and the dialog is cancelled if
        // IsWindow still reports it up, so the result is IDCANCEL unless OnInitDialog ended it
        // itself.
        OnInitDialog();
        if (IsWindow())
            CancelDialog(*this);
        Host().DialogUnanswered(*this);
    }
    // Both paths leave the dialog closed and detached from its view, so DoModal or CreateModeless
    // can be called again.
    m_Open = false;
    m_Shown = false;
    m_Modal = false;
    m_View = nullptr;
    return m_Result;
}

// Returns false when already open or when the host cannot create the window; in the latter case
// m_Open is reset so a later call can try again. Without windows only OnInitDialog runs, and that
// counts as created.
bool CDialog::CreateModeless()
{
    if (m_Open)
        return false;
    m_Open = true;
    m_Modal = false;
    m_Shown = false;
    ResetControls();
    if (!Host().HasWindows()) {
        OnInitDialog();
        return true;
    }
    if (!Host().CreateModelessDialog(*this)) {
        m_Open = false;
        return false;
    }
    return true;
}

void CDialog::DestroyWindow()
{
    if (!m_Open)
        return;
    // A modal dialog is ended with IDCANCEL, so DoModal returns cancel.
    if (m_Modal) {
        EndDialog(IDCANCEL);
        return;
    }
    m_Open = false;
    m_Shown = false;
    if (m_View) {
        // The view is detached before it is told, so anything it does in DialogEnded finds no view
        // here, and m_Open is already false, so a second DestroyWindow returns at once.
        CDialogView* view = m_View;
        m_View = nullptr;
        view->DialogEnded();
    }
}

// A missing template leaves the dialog with no controls until they are made by use.
void CDialog::ResetControls()
{
    m_Controls.clear();
    m_OffsetX = m_OffsetY = 0;
    CDialogTemplate tmpl;
    if (LoadDialogTemplate(m_TemplateId, tmpl))
        ApplyTemplateToControls(*this, tmpl);
}

// Offsets add up from the template position, which ResetControls sets back to 0,0.
void CDialog::MoveWindowBy(int dx, int dy)
{
    m_OffsetX += dx;
    m_OffsetY += dy;
    if (m_View)
        m_View->WindowMoved();
}

void CDialog::ShowWindow(bool show)
{
    m_Shown = show;
    if (m_View)
        m_View->DialogShown(show);
}

bool CDialog::OnInitDialog()
{
    UpdateData(false);
    return true;
}

void CDialog::OnOK()
{
    if (!UpdateData(true))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::DoDataExchange(CDataExchange*) {}

// False when any exchange call refused its control's text; the members exchanged before that one
// have already been set.
bool CDialog::UpdateData(bool saveAndValidate)
{
    CDataExchange dx(*this, saveAndValidate);
    DoDataExchange(&dx);
    return !dx.Failed();
}

void CDialog::EndDialog(int result)
{
    m_Result = result;
    // A modeless dialog closes through DestroyWindow; a modal one only marks itself closed and
    // tells the view, and DoModal does the rest.
    if (!m_Modal) {
        DestroyWindow();
        return;
    }
    m_Open = false;
    if (m_View)
        m_View->DialogEnded();
}

void CDialog::PressButton(unsigned id)
{
    if (!m_Open)
        return;
    // A handler registered for IDOK or IDCANCEL takes the place of OnOK or OnCancel; presses on a
    // closed dialog are ignored.
    auto handler = m_Handlers.find(id);
    if (handler != m_Handlers.end())
        handler->second();
    else if (id == IDOK)
        OnOK();
    else if (id == IDCANCEL)
        OnCancel();
}

// Unlike Notify, this runs the handler even when the dialog is closed.
void CDialog::KillFocus(unsigned id)
{
    auto handler = m_FocusHandlers.find(id);
    if (handler != m_FocusHandlers.end())
        handler->second();
}

void CDialog::Notify(unsigned id, Note note)
{
    if (!m_Open)
        return;
    auto handler = m_Notes.find({id, note});
    if (handler != m_Notes.end())
        handler->second();
}

void CDialog::SetFocus(unsigned id) { Notify(id, Note::FocusGained); }
void CDialog::TextEdited(unsigned id) { Notify(id, Note::TextEdited); }
void CDialog::SelectionChanged(unsigned id) { Notify(id, Note::SelectionChanged); }

bool ParseNumberText(const std::string& text, double& value)
{
    double v = 0.0;
    // strtod accepts "inf" and "nan"; the finite test refuses them.
    if (!ParseWholeText(text, v, [](const char* begin, char** end) { return std::strtod(begin, end); }) ||
        !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// If the cancel button's handler does not close the dialog, it is ended anyway.
void CancelDialog(CDialog& dialog)
{
    dialog.PressButton(IDCANCEL);
    if (dialog.IsWindow())
        dialog.EndDialog(IDCANCEL);
}

// Creates a default control state for an unknown id, whereas FindControl only looks.
CControlState& CDialog::Control(unsigned id) { return m_Controls[id]; }

const CControlState* CDialog::FindControl(unsigned id) const
{
    auto it = m_Controls.find(id);
    return it == m_Controls.end() ? nullptr : &it->second;
}

void CDialog::ControlChanged(unsigned id)
{
    if (m_View)
        m_View->ControlChanged(id);
}

std::string CDialog::GetDlgItemText(unsigned id) const
{
    const CControlState* c = FindControl(id);
    return c ? c->text : std::string();
}

void CDialog::SetDlgItemText(unsigned id, const std::string& text)
{
    Control(id).text = text;
    ControlChanged(id);
}

int CDialog::IsDlgButtonChecked(unsigned id) const
{
    const CControlState* c = FindControl(id);
    return c ? c->check : 0;
}

void CDialog::CheckDlgButton(unsigned id, int check)
{
    Control(id).check = check;
    ControlChanged(id);
}

void CDialog::EnableControl(unsigned id, bool enable)
{
    Control(id).enabled = enable;
    ControlChanged(id);
}

void CDialog::ShowControl(unsigned id, bool show)
{
    Control(id).visible = show;
    ControlChanged(id);
}

int CDialog::AddString(unsigned id, const std::string& text)
{
    CControlState& c = Control(id);
    c.items.push_back(text);
    ControlChanged(id);
    return static_cast<int>(c.items.size()) - 1;
}

void CDialog::ResetContent(unsigned id)
{
    CControlState& c = Control(id);
    c.items.clear();
    c.selection = -1;
    ControlChanged(id);
}

int CDialog::GetCount(unsigned id) const
{
    const CControlState* c = FindControl(id);
    return c ? static_cast<int>(c->items.size()) : 0;
}

int CDialog::GetCurSel(unsigned id) const
{
    const CControlState* c = FindControl(id);
    return c ? c->selection : -1;
}

void CDialog::SetCurSel(unsigned id, int index)
{
    CControlState& c = Control(id);
    // An index outside the items clears the selection; the text is then left as it was.
    c.selection = index >= 0 && index < static_cast<int>(c.items.size()) ? index : -1;
    if (c.selection >= 0)
        c.text = c.items[static_cast<std::size_t>(c.selection)];
    ControlChanged(id);
}

std::string CDialog::GetLBText(unsigned id, int index) const
{
    const CControlState* c = FindControl(id);
    if (!c || index < 0 || index >= static_cast<int>(c->items.size()))
        return "";
    return c->items[static_cast<std::size_t>(index)];
}

int CDialog::FindStringExact(unsigned id, const std::string& text) const
{
    const CControlState* c = FindControl(id);
    if (!c)
        return -1;
    // Returns the first equal entry.
    for (std::size_t i = 0; i < c->items.size(); ++i)
        if (c->items[i] == text)
            return static_cast<int>(i);
    return -1;
}

void CDialog::SetWindowText(const std::string& caption)
{
    m_Caption = caption;
    if (m_View)
        m_View->CaptionChanged();
}

namespace {

// The texts for refused input (IDS_PARSE_...) stand %1 and %2 for the limits.
std::string FormatText(std::string text, const std::string& first, const std::string& second = "")
{
    for (std::size_t at; (at = text.find("%1")) != std::string::npos;)
        text.replace(at, 2, first);
    for (std::size_t at; (at = text.find("%2")) != std::string::npos;)
        text.replace(at, 2, second);
    return text;
}

std::string FormatNumber(double value)
{
    char buffer[64];
    // Six significant digits: 3.14159265 gives "3.14159" and 10000000 gives "1e+07".
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

bool ParseLong(const std::string& text, long& value)
{
    return ParseWholeText(text, value,
                          [](const char* begin, char** end) { return std::strtol(begin, end, 10); });
}

template <class T>
void ExchangeInteger(CDataExchange* pDX, unsigned id, T& value)
{
    if (pDX->Failed())
        return;
    CDialog& d = pDX->Dialog();
    if (!pDX->m_bSaveAndValidate) {
        d.SetDlgItemText(id, std::to_string(value));
        return;
    }
    // Parsed as long and then checked against T's own range; a failure leaves the member
    // unchanged.
    long v = 0;
    if (!ParseLong(d.GetDlgItemText(id), v) || v < static_cast<long>(std::numeric_limits<T>::min()) ||
        v > static_cast<long>(std::numeric_limits<T>::max())) {
        pDX->Fail(id, LoadResString(IDS_PARSE_INT));
        return;
    }
    value = static_cast<T>(v);
}

template <class T>
void ExchangeReal(CDataExchange* pDX, unsigned id, T& value)
{
    if (pDX->Failed())
        return;
    CDialog& d = pDX->Dialog();
    // Shown through FormatNumber, so 0.1234567 appears as 0.123457, and saving the untouched text
    // stores that rounded value.
    if (!pDX->m_bSaveAndValidate) {
        d.SetDlgItemText(id, FormatNumber(value));
        return;
    }
    double v = 0;
    // A number past what the member holds (1e39 for a float) would be kept
    // as infinity, and sent on as a depth or a speed: it is no number here.
    if (!ParseNumberText(d.GetDlgItemText(id), v) || std::fabs(v) > double(std::numeric_limits<T>::max())) {
        pDX->Fail(id, LoadResString(IDS_PARSE_REAL));
        return;
    }
    value = static_cast<T>(v);
}

template <class T>
void CheckRange(CDataExchange* pDX, unsigned id, T value, T minValue, T maxValue)
{
    // Ranges are checked only when saving and only if nothing failed before; the message shows
    // both limits through FormatNumber.
    if (!pDX->m_bSaveAndValidate || pDX->Failed())
        return;
    if (value < minValue || value > maxValue)
        pDX->Fail(id, FormatText(LoadResString(IDS_PARSE_RANGE), FormatNumber(double(minValue)),
                                 FormatNumber(double(maxValue))));
}

}  // namespace

void DDX_Text(CDataExchange* pDX, unsigned id, std::string& value)
{
    if (pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->Dialog().GetDlgItemText(id);
    else
        pDX->Dialog().SetDlgItemText(id, value);
}

void DDX_Text(CDataExchange* pDX, unsigned id, int& value) { ExchangeInteger(pDX, id, value); }
void DDX_Text(CDataExchange* pDX, unsigned id, long& value) { ExchangeInteger(pDX, id, value); }
void DDX_Text(CDataExchange* pDX, unsigned id, float& value) { ExchangeReal(pDX, id, value); }
void DDX_Text(CDataExchange* pDX, unsigned id, double& value) { ExchangeReal(pDX, id, value); }

void DDX_Check(CDataExchange* pDX, unsigned id, int& value)
{
    if (pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->Dialog().IsDlgButtonChecked(id);
    else
        pDX->Dialog().CheckDlgButton(id, value);
}

void DDX_Radio(CDataExchange* pDX, const std::vector<unsigned>& group, int& value)
{
    if (pDX->Failed())
        return;
    CDialog& d = pDX->Dialog();
    if (pDX->m_bSaveAndValidate) {
        // With no button checked the value is -1; with several checked, the last wins.
        value = -1;
        for (std::size_t i = 0; i < group.size(); ++i)
            if (d.IsDlgButtonChecked(group[i]))
                value = static_cast<int>(i);
        return;
    }
    // A value outside the group leaves every button unchecked.
    for (std::size_t i = 0; i < group.size(); ++i)
        d.CheckDlgButton(group[i], static_cast<int>(i) == value ? 1 : 0);
}

void DDX_CBIndex(CDataExchange* pDX, unsigned id, int& value)
{
    if (pDX->Failed())
        return;
    if (pDX->m_bSaveAndValidate)
        value = pDX->Dialog().GetCurSel(id);
    else
        pDX->Dialog().SetCurSel(id, value);
}

void DDX_CBString(CDataExchange* pDX, unsigned id, std::string& value)
{
    if (pDX->Failed())
        return;
    CDialog& d = pDX->Dialog();
    if (pDX->m_bSaveAndValidate) {
        // Saving takes the edit text, not the selected entry, so typed text not in the list is
        // kept.
        value = d.GetDlgItemText(id);
        return;
    }
    // Selects the first entry that starts with the text, as a combo does; the
    // edit part shows the text either way.
    int found = -1;
    // The match is by prefix: "KX" selects the first entry starting with "KX" and the edit then
    // shows that whole entry; an empty value matches entry 0 when the list has one.
    for (int i = 0; i < d.GetCount(id) && found < 0; ++i)
        if (d.GetLBText(id, i).compare(0, value.size(), value) == 0)
            found = i;
    d.SetCurSel(id, found);
    d.SetDlgItemText(id, found >= 0 ? d.GetLBText(id, found) : value);
}

void DDX_LBIndex(CDataExchange* pDX, unsigned id, int& value) { DDX_CBIndex(pDX, id, value); }

void DDV_MinMaxInt(CDataExchange* pDX, unsigned id, int value, int minValue, int maxValue)
{
    CheckRange(pDX, id, value, minValue, maxValue);
}

void DDV_MinMaxFloat(CDataExchange* pDX, unsigned id, float value, float minValue, float maxValue)
{
    CheckRange(pDX, id, value, minValue, maxValue);
}

void DDV_MinMaxDouble(CDataExchange* pDX, unsigned id, double value, double minValue,
                      double maxValue)
{
    CheckRange(pDX, id, value, minValue, maxValue);
}

void DDV_MaxChars(CDataExchange* pDX, unsigned id, const std::string& value, int count)
{
    if (!pDX->m_bSaveAndValidate || pDX->Failed())
        return;
    // The limit counts bytes of the string, and the message puts the limit in place of %1.
    if (static_cast<int>(value.size()) > count)
        pDX->Fail(id, FormatText(LoadResString(IDS_PARSE_STRING_SIZE), std::to_string(count)));
}
