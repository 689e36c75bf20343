// The readers and their set-up. Every reader runs on one document made after
// the settings file of a fresh system directory was read, as at a first
// start of the program.
#include "readers.h"

#include "document/velm_doc.h"
#include "document_json.h"
#include "exchange/dxf_import.h"
#include "exchange/dxf_to_gerber.h"
#include "exchange/gerber_writer.h"
#include "import/format_detection.h"
#include "import/route_reader.h"
#include "link/link_state.h"
#include "link/working_depth.h"
#include "machining/plane_data.h"
#include "machining/probe_test_dlg.h"
#include "platform/paths.h"
#include "records/document_lists.h"
#include "settings/drill_format_dlg.h"
#include "settings/gerber_format_dlg.h"
#include "settings/machine_settings.h"
#include "settings/work_order_dlg.h"
#include "tool_support.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

std::unique_ptr<CVelmDoc> g_Doc;

void PrepareDocument()
{
    g_Doc = std::make_unique<CVelmDoc>();
    g_Doc->LoadSettings();
}

std::string SourcePath(const std::string& relative)
{
    return JoinPath(SourceDir(), relative);
}

bool Exists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// The Gerber readers need the D codes of RS-274D files: the corpus's large
// table when it is there, else the small sample of the tests.
void PrepareGerber()
{
    PrepareDocument();
    std::string table = SourcePath("../shared/corpus/gerbv-examples/ekf/ekf.gap");
    if (!Exists(table))
        table = SourcePath("tests/import/data/apertures/workbench.gap");
    g_ApertureFormat = DialectBlock("WORKBENCH");
    g_CurrentApertureFile = table;
    g_Doc->LoadApertureFile();
}

bool ReadGerber(const std::string& path)
{
    bool read = g_Doc->ScanGerberExtent(path) != 0;
    read = g_Doc->ReadGerberLayer(path) != 0 && read;
    read = g_Doc->ReadGerberLayerFill(path) != 0 && read;
    g_Doc->ScanRouteExtent(path);
    return g_Doc->LoadRouteGerber(path) != 0 && read;
}

// "GERBER to CAM": the plot in place of the job, with the apertures it
// defines; it clears the document, so it is a reader apart from the one
// above, whose aperture table must stay.
bool ReadGerberToCam(const std::string& path)
{
    return g_Doc->ImportGerberToCam(path) != 0;
}

bool ReadDrill(const std::string& path)
{
    return g_Doc->LoadDrillFile(path) != 0;
}

// A drawing through DXF to CAM and, in a model of its own, DXF to Gerber with
// both writers and the machining-layer import.
bool ReadDxf(const std::string& path)
{
    const bool read = g_Doc->ImportDxfToPathLayers(path) != 0;
    // The calculated paths read back ("Import Calc DXF"), a reader of its own.
    g_Doc->ImportCalcDxf(path);
    CDocumentLists model;
    CDxfRoles roles;
    roles.top = "TOP";
    roles.drill = "DRILL";
    roles.unit = "mm";
    if (ConvertDxfRoles(path, roles, model)) {
        RenderGerberRs274x(model, roles.top);
        RenderExcellonDrill(model, roles.drill);
    }
    std::string layers;
    std::unique_ptr<CPathRecord> machining;
    ReadDxfMachiningLayer(path, "CRAVE", CDxfPlacement(), layers, machining);
    return read;
}

// Every dialect reads each input: a file of one CAD system is noise to the
// templates of the others, which is worth reading too.
bool ReadApertures(const std::string& path)
{
    const int dialects = DialectCount();
    for (int block = 0; block < dialects; ++block) {
        g_ApertureFormat = block;
        g_CurrentApertureFile = path;
        g_Doc->LoadApertureFile();
    }
    return !g_Doc->m_ApertureList.empty();
}

bool ReadSettings(const std::string& path)
{
    return g_Doc->LoadSettings(path) != 0;
}

bool ReadProject(const std::string& path)
{
    if (!g_Doc->LoadProject(path))
        return false;
    std::ostringstream json;
    WriteDocumentJson(*g_Doc, json);
    return true;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The folder beside the input that a reader keeps its side files in.
std::string BesideInput(const std::string& input, const char* name)
{
    const std::string folder = JoinPath(std::filesystem::path(input).parent_path().string(), name);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return folder;
}

// The files of one work order for File/New; empty names are left out.
struct CJobFiles {
    std::string component, solder, drill, route;
    bool drillMetric = false;
};

void SetWorkOrder(const CJobFiles& job)
{
    g_ComponentGerberFile = job.component;
    g_SolderGerberFile = job.solder;
    g_DrillFile = job.drill;
    g_RouteFile = job.route;
    g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = job.drillMetric ? 1 : 0;
}

// A job of File/New saved as a project, in a child so the driver's own
// document stays as prepared; false when it could not be made.
bool SaveJob(const CJobFiles& job, const std::string& project)
{
    pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        SetWorkOrder(job);
        g_Doc->LoadWorkOrder();
        ::_exit(g_Doc->SaveProject(project) ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string FuzzSeed(const std::string& relative)
{
    return SourcePath("tools/fuzz/seeds/" + relative);
}

std::vector<std::string> MakeProjects(const std::string& folder)
{
    std::vector<std::string> projects;
    const std::string small = JoinPath(folder, "small.prj");
    if (SaveJob({FuzzSeed("gerber/three_tracks.gbr"), "", FuzzSeed("drill/inch.drl"),
                 FuzzSeed("gerber/outline.gbr"), false},
                small))
        projects.push_back(small);
    const std::string board = SourcePath("../shared/corpus/boards/D1MiniGSR/D1MiniGSR-");
    const std::string d1mini = JoinPath(folder, "d1mini.prj");
    if (Exists(board + "F_Cu.gbr") &&
        SaveJob({board + "F_Cu.gbr", board + "B_Cu.gbr", board + "PTH.drl", board + "Edge_Cuts.gbr",
                 true},
                d1mini))
        projects.push_back(d1mini);
    return projects;
}

// An HPGL plot as "HPGL to CAM" takes it, and as the route file of a job:
// the test of its kind and the extent pre-scan.
bool ReadHpgl(const std::string& path)
{
    const bool read = g_Doc->ImportHpglToCam(path) != 0;
    const bool plot = IsHpglPlot(path);
    const int format = g_RouteFormat;
    g_RouteFormat = 1;
    g_Doc->ScanRouteExtent(path);
    g_RouteFormat = format;
    return read && plot;
}

// The drill report beside a drill file, in every dialect that has one: the
// input is the report, under each dialect's name, for the seed's tools.
const char* const kReportDialects[][2] = {
    {"PROTEL", ".drr"}, {"ORCAD", ".DTS"}, {"PADS", ".rep"}, {"WORKBENCH", ".rep"}};

std::array<float, DRILL_TOOL_SIZES> g_PreparedToolSizes;

void PrepareReport()
{
    PrepareDocument();
    g_PreparedToolSizes = g_ToolSizes;
}

// Taken when some dialect read a size from it that the drill file does not
// give its tool.
bool ReadReport(const std::string& path)
{
    const std::string folder = BesideInput(path, "report");
    const std::string drill = JoinPath(folder, "board.drl");
    WriteBytes(drill, ReadBytes(FuzzSeed("drill/inch.drl")));
    const std::string report = ReadBytes(path);
    const std::string dialect = g_CadDialect;
    bool read = false;
    for (const auto& [name, extension] : kReportDialects) {
        g_ToolSizes = g_PreparedToolSizes;
        g_CadDialect = name;
        WriteBytes(JoinPath(folder, std::string("board") + extension), report);
        g_Doc->LoadDrillFile(drill);
        std::vector<float> drilled;
        for (const auto& tool : g_HoleList)
            drilled.push_back(tool->diameter);
        g_Doc->ReadDrillReport(drill);
        for (std::size_t i = 0; i < drilled.size() && i < g_HoleList.size(); ++i)
            read = read || g_HoleList[i]->diameter != drilled[i];
    }
    g_CadDialect = dialect;
    return read;
}

// A plane-data file as the probing window loads it, with the probed
// rectangle a project's load gives it, then the depths read over it and
// beyond it, and a point evened out and set as the probe editing does.
bool ReadSurface(const std::string& path)
{
    CPlaneDetectDlg& plane = g_PlaneDetectDlg;
    if (!plane.LoadPlaneData(path))
        return false;
    plane.m_AreaRect = g_LayoutExtent;
    const RECT area = plane.m_AreaRect;
    const std::int64_t xs[] = {area.left, (std::int64_t(area.left) + area.right) / 2, area.right,
                               std::int64_t(area.right) + 1000, std::int64_t(area.left) - 1000};
    const std::int64_t ys[] = {area.top, (std::int64_t(area.top) + area.bottom) / 2, area.bottom,
                               std::int64_t(area.bottom) + 1000, std::int64_t(area.top) - 1000};
    const int compensation = g_SurfaceCompensation;
    g_SurfaceCompensation = 1;
    for (std::int64_t x : xs)
        for (std::int64_t y : ys) {
            const int cx = static_cast<int>(std::clamp<std::int64_t>(x, INT32_MIN, INT32_MAX));
            const int cy = static_cast<int>(std::clamp<std::int64_t>(y, INT32_MIN, INT32_MAX));
            GetSurfaceHeight(cx, cy);
            g_MachineX = cx;
            g_MachineY = cy;
            GetZDownPulses();
            GetZUpPulses();
        }
    g_SurfaceCompensation = compensation;
    const int midX = static_cast<int>((std::int64_t(area.left) + area.right) / 2);
    const int midY = static_cast<int>((std::int64_t(area.top) + area.bottom) / 2);
    SmoothSurfacePoint(midX, midY);
    SetSurfacePoint(midX, midY, 0);
    return true;
}

// Plane-data files of a few whole grids (a grid cut short is refused): two
// of several rows, one probed along a single line.
std::vector<std::string> MakeSurfaces(const std::string& folder)
{
    const int step = static_cast<int>(10 * g_XYPulsesPerMM);
    auto grid = [step](int columns, int rows, int keep) {
        CPlaneData data;
        data.spacing = 10;
        data.extent = RECT{1000, 2000, 1000 + (columns - 1) * step, 2000 + (rows - 1) * step};
        data.startX = data.extent.left;
        data.startY = data.extent.top;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                data.points.push_back({500 + 7 * c - 3 * r, data.extent.left + c * step,
                                       data.extent.top + r * step});
        data.points.resize(std::min<std::size_t>(data.points.size(), keep));
        return PlaneDataBytes(data);
    };
    std::vector<std::string> files;
    int n = 0;
    for (const auto& bytes : {grid(4, 3, 12), grid(5, 4, 20), grid(6, 1, 6)}) {
        const std::string path = JoinPath(folder, "plane" + std::to_string(n++) + ".pos");
        WriteBytes(path, std::string(bytes.begin(), bytes.end()));
        files.push_back(path);
    }
    return files;
}

// The number-format detection of a job's copper and drill files: the input
// read as either, each way the loader reads it, from the format the
// settings file gave.
std::unique_ptr<CGerberFormatDlg> g_PreparedGerberFormat;
std::unique_ptr<CDrillFormatDlg> g_PreparedDrillFormat;

void PrepareFormat()
{
    PrepareDocument();
    g_PreparedGerberFormat = std::make_unique<CGerberFormatDlg>(g_GerberFormatDlg);
    g_PreparedDrillFormat = std::make_unique<CDrillFormatDlg>(g_DrillFormatDlg);
}

// Taken when the Gerber detection ran to its end.
bool ReadFormat(const std::string& path)
{
    bool read = true;
    for (bool guess : {true, false}) {
        g_GerberFormatDlg = *g_PreparedGerberFormat;
        g_GerberFormatDlg.AutoFormat = 1;
        read = DetectGerberFormat(*g_Doc, path, guess) != 0 && read;
    }
    g_GerberFormatDlg = *g_PreparedGerberFormat;
    g_Doc->DetectGerberDigits(path);
    g_Doc->DetectGerberScale();
    g_DrillFormatDlg = *g_PreparedDrillFormat;
    g_DrillFormatDlg.dAutoFormat = 1;
    g_Doc->DetectDrillFormat(path);
    g_Doc->DetectDrillDigits(path);
    g_Doc->DetectDrillScale();
    g_GerberFormatDlg = *g_PreparedGerberFormat;
    g_DrillFormatDlg = *g_PreparedDrillFormat;
    return read;
}

// File/New of a small job whose files are the seeds, one of them replaced by
// the input. The input's first byte picks which (its value modulo the count
// of roles, '0' the first); the rest is that file.
struct CJobRole {
    const char* name;  // the file in the job's folder
    const char* seed;  // of tools/fuzz/seeds
};
const CJobRole kJobRoles[] = {
    {"board-top.gbr", "gerber/three_tracks.gbr"}, {"board-bottom.gbr", "gerber/outline.gbr"},
    {"board.drl", "drill/inch.drl"},              {"board.rep", "report/pads.rep"},
    {"board-edge.gbr", "gerber/outline.gbr"},     {"board-edge.plt", "hpgl/outline.plt"},
};
constexpr std::size_t kJobRoleCount = sizeof kJobRoles / sizeof kJobRoles[0];

bool ReadJob(const std::string& path)
{
    const std::string input = ReadBytes(path);
    const std::size_t replaced =
        input.empty() ? 0 : static_cast<unsigned char>(input[0] - '0') % kJobRoleCount;
    const std::string folder = BesideInput(path, "job");
    for (std::size_t role = 0; role < kJobRoleCount; ++role)
        WriteBytes(JoinPath(folder, kJobRoles[role].name),
                   role == replaced ? input.substr(input.empty() ? 0 : 1)
                                    : ReadBytes(FuzzSeed(kJobRoles[role].seed)));
    auto file = [&folder](std::size_t role) { return JoinPath(folder, kJobRoles[role].name); };
    // The plot stands in for the Gerber outline when it is the file fuzzed.
    g_CadDialect = "PADS";
    SetWorkOrder({file(0), file(1), file(2), file(replaced == 5 ? 5 : 4), false});
    return g_Doc->LoadWorkOrder();
}

std::vector<std::string> MakeJobInputs(const std::string& folder)
{
    std::vector<std::string> inputs;
    for (std::size_t role = 0; role < kJobRoleCount; ++role) {
        const std::string path = JoinPath(folder, "job" + std::to_string(role));
        WriteBytes(path, static_cast<char>('0' + role) + ReadBytes(FuzzSeed(kJobRoles[role].seed)));
        inputs.push_back(path);
    }
    return inputs;
}

std::vector<std::string> GerberSuffixes()
{
    return {".gbr", ".off", ".top", ".bot", ".smt", ".smb", ".sst", ".ssb", ".ast", ".asb"};
}

// The tokens of the Gerber and the drill language, which the format
// detection reads both of.
std::vector<std::string> GerberTokens()
{
    return {"%FSLAX23Y23*%", "%FSTAX24Y24*%", "%MOIN*%", "%MOMM*%", "%ADD10C,0.010*%",
            "%ADD11R,0.060X0.030*%", "%ADD12O,0.080X0.040*%", "%ADD13P,0.100X6*%",
            "%AMOC8*5,1,8,0,0,1.08239X$1,22.5*%", "%ADD14OC8,0.05*%", "%LPC*%", "%LPD*%",
            "%SRX2Y2I1J1*%", "%IPNEG*%", "%OFA0B0*%", "G01*", "G02*", "G03*", "G04 note*", "G36*",
            "G37*", "G54D10*", "G74*", "G75*", "G70*", "G71*", "G90*", "G91*", "D01*", "D02*",
            "D03*", "M00*", "M02*", "X0Y0D01*", "X-100Y250D02*", "I50J0D01*", "*", "%", "\n"};
}

std::vector<std::string> DrillTokens()
{
    return {"M48\n", "%\n", "M95\n", "M30\n", "M72\n", "M71\n", "INCH,LZ\n", "INCH,TZ\n",
            "METRIC,TZ\n", "METRIC,LZ,000.000\n", "FMAT,2\n", "T1C0.035\n", "T01C0.80F200S55\n",
            "T1\n", "T0\n", "G05\n", "G90\n", "G91\n", "G85X", "X", "Y", "R3X0100", ";comment\n",
            "\r\n"};
}

std::vector<std::string> Joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

std::string SourceDir()
{
    return ORDUNE_SOURCE_DIR;
}

std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::vector<CFuzzReader>& FuzzReaders()
{
    static const std::vector<CFuzzReader> readers = {
        {"gerber",
         GerberSuffixes(),
         {"tools/fuzz/seeds/gerber"},
         GerberTokens(),
         PrepareGerber,
         ReadGerber,
         nullptr},
        {"gerber-cam",
         GerberSuffixes(),
         {"tools/fuzz/seeds/gerber"},
         GerberTokens(),
         PrepareDocument,
         ReadGerberToCam,
         nullptr},
        {"drill",
         {".drl", ".drd", ".cnc", ".xln", ".exc"},
         {"tools/fuzz/seeds/drill"},
         DrillTokens(),
         PrepareDocument,
         ReadDrill,
         nullptr},
        {"apertures",
         {".gap", ".apt", ".app", ".apr", ".rep"},
         {"tests/import/data/apertures"},
         {"D10", "D999", "ROUND", "SQUARE", "RECT", "RECTANGLE", "OVAL", "OBLONG", "CIRCLE",
          "THERMAL", "TARGET", "FLASH", "LINE", "MULTI", " ", "\t", ",", ";", "\n", "\r\n", "0.010",
          "10.0", "-5", "mil", "INCH", "MM", "APERTURE", "="},
         PrepareDocument,
         ReadApertures,
         nullptr},
        {"settings",
         {".ini"},
         {"resources/system"},
         {"\n", "\r\n", ";", " ", "\t", "$", "FILETYPE $", "LANGUAGE $", "MACHINE KX1300H",
          "MACHINE ", "TOOLPOS 1 2 3 4 5 6", "TOOLPOS ", "XYSTEPSCALE ", "ZSTEPSCALE ",
          "TABLE_WIDTH ", "TABLE_HEIGHT ", "TOOL_DISTANCE ", "BAUD ", "CONTROL ", "GROUP OFF",
          "T1_STEP ", "DRIVERMODE ", "TRUE", "FALSE", "0", "-1", "115200", "1e9", "MIL", "ROUND"},
         PrepareDocument,
         ReadSettings,
         nullptr},
        {"dxf",
         {".dxf"},
         {"tests/exchange/data"},
         {"  0\n", "0\n", "  8\n", " 10\n", " 20\n", " 40\n", " 42\n", " 43\n", " 70\n",
          "LINE\n", "ARC\n", "CIRCLE\n", "SOLID\n", "LWPOLYLINE\n", "POLYLINE\n", "VERTEX\n",
          "SEQEND\n", "BLOCK\n", "ENDBLK\n", "INSERT\n", "SECTION\n", "ENDSEC\n", "EOF\n",
          "TOP\n", "DRILL\n", "CRAVE\n", "TOP_1\n", "1\n", "129\n", "-1\n", "0.5\n", "1e300\n",
          "nan\n", "\r\n"},
         PrepareDocument,
         ReadDxf,
         nullptr},
        {"project", {".prj"}, {}, {"\0\0\0\0", "\xFF\xFF\xFF\xFF", "\x2E\0\0\0"}, PrepareDocument,
         ReadProject, MakeProjects},
        {"hpgl",
         {".plt", ".hpgl", ".hgl"},
         {"tools/fuzz/seeds/hpgl"},
         {"IN;", "SP1;", "SP0;", "SP255;", "PU;", "PD;", "PA;", "PR;", "PU0,0;", "PD100,100;",
          "PA-32768,32767;", "PR10,-10;", "CI50;", "CI0;", "CI-1e9;", "PM0;", "PM2;", "EP;", "LT;",
          "IP0,0,8128,8128;", "SC0,10000,0,10000;", "WU1;", "PW0.1;", "LB text\x03", "%", ",",
          ";", "\n", "1e300", "-0", "nan"},
         PrepareDocument,
         ReadHpgl,
         nullptr},
        {"report",
         {".drr", ".dts", ".rep"},
         {"tools/fuzz/seeds/report"},
         {"Hole Size", "SPEED", "Tool", "--------", "Totals", "T1 ", "T99 ", "T250 ", "1 ", "0 ",
          "mil", "mm", "Inch", " (0.7874mm)", "0.8", "35.0", ".5", "1e38", "\n", "\r\n", " ",
          "\t"},
         PrepareReport,
         ReadReport,
         nullptr},
        {"surface", {".pos"}, {}, {"\0\0\0\0", "\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\x7F",
                                  "\0\0\0\x80", "\x01\0\0\0", "\x0A\0\0\0"},
         PrepareDocument, ReadSurface, MakeSurfaces},
        {"format",
         {".gbr", ".pho", ".drl", ".drd", ".exc", ".xln"},
         {"tools/fuzz/seeds/gerber", "tools/fuzz/seeds/drill"},
         Joined(GerberTokens(), DrillTokens()),
         PrepareFormat,
         ReadFormat,
         nullptr},
        {"job", {}, {}, Joined(GerberTokens(), DrillTokens()), PrepareDocument, ReadJob,
         MakeJobInputs},
    };
    return readers;
}

void ReleaseFuzzDocument()
{
    g_Doc.reset();
}

const CFuzzReader* FindFuzzReader(const std::string& name)
{
    for (const CFuzzReader& reader : FuzzReaders()) {
        if (name == reader.name)
            return &reader;
    }
    return nullptr;
}
