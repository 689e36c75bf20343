// ordune-tool COMMAND ...: the program's core without a window, on a
// settings store and system directory of its own that vanish at exit.
//   load [--component F] [--solder F] [--component-apertures F]
//        [--solder-apertures F] [--dialect NAME] [--drill F] [--route F]
//        [--drill-units mm|inch] [--file-auto 0|1] --project OUT.prj
//                    runs the File/New loader on that work order and saves
//                    the job as a project (exit 1 and no project when a
//                    file could not be read)
//   calc FILE.prj --out OUT.prj [--tools T1,T2,T3] [--engine scan|offset]
//                    computes the tool-path layers of every side of the
//                    job's work order with the path calculation's code
//                    (tool widths in mm; by default the stored settings)
//                    and saves the job as OUT.prj; --engine offset uses the
//                    offset-path calculation (the new isolation paths)
//                    instead of the scan-line one
//   dxf-cam FILE.dxf --project OUT.prj
//                    reads the drawing as File/Import "DXF to CAM" does and
//                    saves the job as a project (exit 1 and no project when
//                    the drawing was refused or holds nothing)
//   dxf-paths FILE.dxf [--job JOB.prj] --project OUT.prj
//                    reads calculated paths from the drawing as the
//                    calculated-paths DXF import does, into the job of
//                    JOB.prj (or an empty one), and saves it as a project
//   dump FILE.prj    prints the project's document as JSON
//   machine FILE.prj --record OUT.json [--controller binary|ascii]
//                    machines the project's calculated job against the
//                    built-in controller simulator with the Machine menu's
//                    jobs, in the operator's order, and writes what was cut
//                    (exit 1 and no record when a step was refused)
#include "document/velm_doc.h"
#include "document_json.h"
#include "machine_record.h"
#include "import/aperture_dialogs.h"
#include "platform/host.h"
#include "platform/memory_use.h"
#include "platform/program_objects.h"
#include "platform/program_state.h"
#include "settings/drill_format_dlg.h"
#include "settings/language.h"
#include "settings/program_options.h"
#include "settings/registry.h"
#include "settings/system_settings_dlg.h"
#include "settings/work_order_dlg.h"
#include "tool_support.h"
#include "ui/edit_wnd.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include <unistd.h>

namespace {

CPrivateStore g_PrivateStore __attribute__((init_priority(101))){"ordune-tool"};

// The console host, except that a question nobody can answer here is told
// on standard error with the answer taken: an undefined D code is drawn with
// the width the question gives back, and width 0 makes that copper vanish.
class CToolHost : public CConsoleHost {
public:
    void DialogUnanswered(CDialog& dialog) override
    {
        if (auto* aperture = dynamic_cast<CApertureDefDlg*>(&dialog))
            std::fprintf(stderr, "ordune-tool: D code %s is not defined; width %g used\n",
                         aperture->m_Name.c_str(), static_cast<double>(aperture->m_Width));
    }
};

int Usage()
{
    std::fprintf(stderr,
                 "usage: ordune-tool dump FILE.prj\n"
                 "       ordune-tool load [--component F] [--solder F] [--component-apertures F]\n"
                 "                        [--solder-apertures F] [--dialect NAME] [--drill F]\n"
                 "                        [--route F] [--drill-units mm|inch] [--file-auto 0|1]\n"
                 "                        --project OUT.prj\n"
                 "       ordune-tool calc FILE.prj --out OUT.prj [--tools T1,T2,T3]\n"
                 "                        [--engine scan|offset]\n"
                 "       ordune-tool dxf-cam FILE.dxf --project OUT.prj\n"
                 "       ordune-tool dxf-paths FILE.dxf [--job JOB.prj] --project OUT.prj\n"
                 "       ordune-tool machine FILE.prj --record OUT.json [--controller binary|ascii]\n");
    return 2;
}

// The directory the tool was started from: file arguments are relative to
// it, while the system directory becomes the current one.
std::filesystem::path g_StartDir;

std::string Absolute(const std::string& path)
{
    if (path.empty() || std::filesystem::path(path).is_absolute())
        return path;
    return (g_StartDir / path).lexically_normal().string();
}

// The options are read in the directory the tool was started from.
int Load(const std::map<std::string, std::string>& options)
{
    auto option = [&](const char* name) {
        auto it = options.find(name);
        return it == options.end() ? std::string() : it->second;
    };
    const std::string project = option("--project");
    if (project.empty())
        return Usage();

    auto doc = std::make_unique<CVelmDoc>();
    if (!doc->LoadSettings())
        return 1;
    const std::string dialect = option("--dialect");
    if (!dialect.empty()) {
        const int block = DialectBlock(dialect);
        if (block < 0) {
            std::fprintf(stderr, "ordune-tool: no aperture dialect named %s\n", dialect.c_str());
            return 2;
        }
        g_ApertureFormat = block;
        g_CadDialect = dialect;
    }
    // The drill format is the operator's setting; a fresh store has inch.
    const std::string drillUnits = option("--drill-units");
    if (!drillUnits.empty())
        g_DrillFormatDlg.dInchMM = g_DrillFormatDlg.dInchMMSize = drillUnits == "mm" ? 1 : 0;
    const std::string fileAuto = option("--file-auto");
    if (!fileAuto.empty())
        g_FileAuto = fileAuto == "0" ? 0 : 1;
    g_ComponentGerberFile = option("--component");
    g_SolderGerberFile = option("--solder");
    g_ComponentApertureFile = option("--component-apertures");
    g_SolderApertureFile = option("--solder-apertures");
    g_DrillFile = option("--drill");
    g_RouteFile = option("--route");
    // A load that failed has said why; no project stands for it.
    if (!doc->LoadWorkOrder())
        return 1;
    return doc->SaveProject(project) ? 0 : 1;
}

// "0.2,0.5,1.5" (mm) into the three tool widths (mil); false when it is
// not three positive numbers.
bool ParseToolWidths(const std::string& text, float widths[3])
{
    const char* p = text.c_str();
    for (int i = 0; i < 3; ++i) {
        char* end = nullptr;
        const double mm = std::strtod(p, &end);
        if (end == p || !(mm > 0.0) || mm > 100.0)
            return false;
        widths[i] = static_cast<float>(mm * 100.0 / 2.54);
        p = end;
        if (i < 2 && *p++ != ',')
            return false;
    }
    return *p == '\0';
}

// The project at `path` opened as File/Open opens it: the working side's
// copper comes from its side file, without which the first side switch
// would park empty lists over it. Null when either read fails.
std::unique_ptr<CVelmDoc> OpenProject(const std::string& path)
{
    auto doc = std::make_unique<CVelmDoc>();
    if (!doc->LoadProject(path))
        return nullptr;
    if ((g_CurrentSide == 0 || g_CurrentSide == 1) &&
        !doc->LoadTempFile(g_CurrentSide == 0 ? "top.tmp" : "bot.tmp"))
        return nullptr;
    return doc;
}

int Calc(const std::string& path, const std::map<std::string, std::string>& options)
{
    auto out = options.find("--out");
    if (out == options.end())
        return Usage();
    auto doc = OpenProject(path);
    if (!doc)
        return 1;
    // The path calculation's defaults: the stored tool settings, once a
    // calculation has stored them.
    doc->ReadStoredTools();
    auto tools = options.find("--tools");
    if (tools != options.end()) {
        float widths[3];
        if (!ParseToolWidths(tools->second, widths)) {
            std::fprintf(stderr, "ordune-tool: --tools wants three widths in mm, as 0.2,0.5,1.5\n");
            return 2;
        }
        doc->m_ToolWidth1 = widths[0];
        doc->m_ToolWidth2 = widths[1];
        doc->m_ToolWidth3 = widths[2];
    }
    auto engine = options.find("--engine");
    const bool offset = engine != options.end() && engine->second == "offset";
    if (engine != options.end() && !offset && engine->second != "scan") {
        std::fprintf(stderr, "ordune-tool: --engine is scan or offset\n");
        return 2;
    }
    if (offset) {
        doc->m_KeepDuplicates = 1;
        if (!doc->CalculateOffsetPathLayers())
            return 1;
        return doc->SaveProject(out->second) ? 0 : 1;
    }
    doc->m_T1Step = 2;
    if (!doc->ToolWidthsInOrder()) {
        std::fprintf(stderr, "ordune-tool: Error: T3 > T2 > t1\n");
        return 1;
    }
    if (!doc->CalculatePathLayers(CVelmDoc::CPathLayerChoice{}))
        return 1;
    return doc->SaveProject(out->second) ? 0 : 1;
}

// The DXF imports: each reads the drawing as its command does and saves the
// job as `load` does; a drawing refused (its message said why) or holding
// nothing leaves no project.
int DxfCam(const std::string& path, const std::map<std::string, std::string>& options)
{
    auto project = options.find("--project");
    if (project == options.end())
        return Usage();
    auto doc = std::make_unique<CVelmDoc>();
    if (!doc->LoadSettings() || !doc->ImportDxfToPathLayers(path))
        return 1;
    return doc->SaveProject(project->second) ? 0 : 1;
}

int DxfPaths(const std::string& path, const std::map<std::string, std::string>& options)
{
    auto project = options.find("--project");
    if (project == options.end())
        return Usage();
    auto doc = std::make_unique<CVelmDoc>();
    auto job = options.find("--job");
    if (job != options.end() && !doc->LoadProject(job->second))
        return 1;
    if (!doc->ImportCalcDxf(path))
        return 1;
    return doc->SaveProject(project->second) ? 0 : 1;
}

// The options of the DXF imports, or false for one they do not know.
bool DxfOptions(int argc, char** argv, const char* const* names, std::size_t count,
                std::map<std::string, std::string>& options)
{
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        if (std::find(names, names + count, name) == names + count)
            return false;
        options[name] = Absolute(argv[i + 1]);
    }
    return true;
}

int Machine(const std::string& path, const std::map<std::string, std::string>& options)
{
    auto out = options.find("--record");
    if (out == options.end())
        return Usage();
    EMachineController controller = EMachineController::Binary;
    if (auto kind = options.find("--controller"); kind != options.end()) {
        if (kind->second == "ascii")
            controller = EMachineController::Ascii;
        else if (kind->second != "binary") {
            std::fprintf(stderr, "ordune-tool: --controller is binary or ascii\n");
            return 2;
        }
    }
    auto doc = OpenProject(path);
    if (!doc)
        return 1;
    CMachineRecord record;
    std::string error;
    if (!MachineDocument(*doc, controller, record, error)) {
        std::fprintf(stderr, "ordune-tool: %s\n", error.c_str());
        return 1;
    }
    // Written aside and renamed: a record is whole or not there.
    const std::string temporary = out->second + ".part";
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        WriteMachineRecordJson(record, file);
        if (!file.good()) {
            std::fprintf(stderr, "ordune-tool: cannot write %s\n", out->second.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(temporary, out->second, renamed);
    if (renamed) {
        std::fprintf(stderr, "ordune-tool: cannot write %s\n", out->second.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}

int Dump(const std::string& path)
{
    auto doc = std::make_unique<CVelmDoc>();
    if (!doc->LoadProject(path))
        return 1;
    WriteDocumentJson(*doc, std::cout);
    return std::cout.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    KeepFreedMemoryForReuse();
    // File arguments are taken from where the tool was started; the system
    // directory becomes the current one below.
    std::error_code error;
    g_StartDir = std::filesystem::current_path(error);
    const std::string file = argc > 2 ? std::filesystem::absolute(argv[2], error).string() : "";

    if (g_PrivateStore.m_Dir.empty())
        return 1;
    ResetProgramObjects();
    static CToolHost host;
    SetHost(&host);
    // The texts of a first start of the program.
    std::string library;
    if (!LoadConfiguredLanguage(library))
        std::fprintf(stderr, "ordune-tool: Can't load %s; the built-in texts are used\n", library.c_str());
    EnterSystemDir();

    // One command: the private settings file is written once, at its end.
    CRegistryBatch batch;
    int result = 2;
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "dump" && argc == 3) {
        result = Dump(file);
    } else if (command == "machine" && argc >= 5 && argc % 2 == 1) {
        std::map<std::string, std::string> options;
        bool known = true;
        for (int i = 3; i + 1 < argc; i += 2) {
            const std::string name = argv[i];
            known = known && (name == "--record" || name == "--controller");
            options[name] = name == "--record" ? Absolute(argv[i + 1]) : argv[i + 1];
        }
        result = known ? Machine(file, options) : Usage();
    } else if (command == "calc" && argc >= 5 && argc % 2 == 1) {
        std::map<std::string, std::string> options;
        bool known = true;
        for (int i = 3; i + 1 < argc; i += 2) {
            const std::string name = argv[i];
            known = known && (name == "--out" || name == "--tools" || name == "--engine");
            options[name] = name == "--out" ? Absolute(argv[i + 1]) : argv[i + 1];
        }
        result = known ? Calc(file, options) : Usage();
    } else if ((command == "dxf-cam" || command == "dxf-paths") && argc >= 5 && argc % 2 == 1) {
        static const char* const kCam[] = {"--project"};
        static const char* const kPaths[] = {"--project", "--job"};
        std::map<std::string, std::string> options;
        const bool cam = command == "dxf-cam";
        const bool known = cam ? DxfOptions(argc, argv, kCam, std::size(kCam), options)
                               : DxfOptions(argc, argv, kPaths, std::size(kPaths), options);
        result = !known ? Usage() : cam ? DxfCam(file, options) : DxfPaths(file, options);
    } else if (command == "load" && argc % 2 == 0) {
        std::map<std::string, std::string> options;
        bool known = true;
        for (int i = 2; i + 1 < argc; i += 2) {
            const std::string name = argv[i];
            static const char* const kNames[] = {
                "--component", "--solder", "--component-apertures", "--solder-apertures",
                "--dialect",   "--drill",  "--route",               "--project",
                "--file-auto", "--drill-units"};
            known = known && std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames);
            options[name] = name == "--dialect" || name == "--file-auto" || name == "--drill-units"
                                 ? argv[i + 1]
                                                                         : Absolute(argv[i + 1]);
        }
        result = known ? Load(options) : Usage();
    } else {
        result = Usage();
    }
    return result;
}
