// The machining report window and the sums by tool-path name.
#include "machining/machining_report.h"

#include "platform/program_objects.h"
#include "platform/resources.h"
#include "resource_ids.h"
#include "settings/machine_param_dlg.h"
#include "settings/machine_settings.h"
#include "ui/line_control.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace {

// Running sums keyed by name, searched linearly in the order the names were first added.
template <typename T>
class CNameSums {
public:
    static constexpr std::size_t kEntries = 255;
    T Add(const std::string& name, T value)
    {
        // "Reset" is a reserved name: it empties the table and gives 0, so it can never be summed
        // itself.
        if (name == "Reset") {
            m_Entries.clear();
            return T(0);
        }
        // The += gives back the updated sum: adding 2.5 and then 1.5 to one name returns 4.0.
        for (auto& entry : m_Entries)
            if (entry.first == name)
                return entry.second += value;
        // Past 255 names a new name's value is returned but not stored, so each later call for it
        // returns only the value passed.
        if (m_Entries.size() < kEntries)
            m_Entries.emplace_back(name, value);
        return value;
    }

private:
    std::vector<std::pair<std::string, T>> m_Entries;
};

CNameSums<float> s_RapidLengths;
CNameSums<float> s_CutLengths;
CNameSums<int> s_PlungeCounts;
CNameSums<float> s_MachineSeconds;
// On a program object reset, all four tables are replaced with empty ones.
const CProgramObjectReset s_Reset([] {
    s_RapidLengths = CNameSums<float>();
    s_CutLengths = CNameSums<float>();
    s_PlungeCounts = CNameSums<int>();
    s_MachineSeconds = CNameSums<float>();
});

}  // namespace

float AddRapidLength(const std::string& name, float value) { return s_RapidLengths.Add(name, value); }
float AddCutLength(const std::string& name, float value) { return s_CutLengths.Add(name, value); }
int AddPlungeCount(const std::string& name, int value) { return s_PlungeCounts.Add(name, value); }
float AddMachineSeconds(const std::string& name, float value) { return s_MachineSeconds.Add(name, value); }

CMachiningReportDlg::CMachiningReportDlg() : CDialog(IDD_MACHINING_REPORT)
{
    m_ReportText.SetChangeHandler([this] { ShowText(); });
}

int CMachiningReportDlg::CreateModeless()
{
    // Returns 0 once m_Open has been set or while the window exists, so the window is made only
    // once.
    if (m_Open || IsWindow())
        return 0;
    m_Open = 1;
    return CDialog::CreateModeless() ? 1 : 0;
}

bool CMachiningReportDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ShowText();
    return true;
}

void CMachiningReportDlg::OnOK() { ShowWindow(false); }

void CMachiningReportDlg::ShowText() { ShowLinesInControl(*this, IDC_MR_TEXT, m_ReportText); }

int WritePartSummary(const std::string& name, double lengthMM, double seconds)
{
    // Clamped to 0 through 2147483647 so the long cast and the int return stay in range; NaN or
    // infinity become 0. For example, 3725.9 s gives 3725, shown as 1 h 2 min 5 s.
    const double held = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 2147483647.0) : 0.0;
    const long whole = static_cast<long>(held);
    CLineEdit& report = g_ReportDlg.m_ReportText;
    report.WriteLineF("%s : %g mm", name.c_str(), std::isfinite(lengthMM) ? lengthMM : 0.0);
    report.WriteLineF(LoadResString(IDS_ESTIMATED_TIME).c_str(), whole / 3600, whole % 3600 / 60, whole % 60);
    return static_cast<int>(whole);
}

int WriteToolTimeSummary(const std::string& name)
{
    // Adding 0 reads a sum without changing it.
    const double rapid = AddRapidLength(name, 0.0f);
    const double cut = AddCutLength(name, 0.0f);
    // The sums are in pulses: 20000 pulses at 100 pulses per mm give 200 mm. A scale of 0 or less
    // gives 0 mm instead of a division.
    const double perMM = g_XYPulsesPerMM > 0.0f ? g_XYPulsesPerMM : 0.0;
    const double rapidMM = perMM > 0.0 ? rapid / perMM : 0.0;
    const double cutMM = perMM > 0.0 ? cut / perMM : 0.0;
    return WritePartSummary(name, rapidMM + cutMM, AddMachineSeconds(name, 0.0f));
}
