// Telling an archive, a document or the other board format by its first
// bytes.
#include "import/file_kind.h"

#include "platform/file_messages.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "resource_ids.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

bool StartsWith(const std::string& bytes, const char* magic, std::size_t size)
{
    return bytes.size() >= size && std::memcmp(bytes.data(), magic, size) == 0;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// An Excellon program opens with M48 (or, headerless, with a comment and a
// tool table) and holds no Gerber parameter block, no D code and no G04
// comment: its lines are T, X/Y, M and format words.
bool LooksLikeDrillProgram(const std::string& head)
{
    std::istringstream lines(Upper(head));
    std::string line;
    bool header = false, toolTable = false;
    while (std::getline(lines, line)) {
        line.erase(std::remove_if(line.begin(), line.end(),
                                  [](unsigned char c) { return std::isspace(c); }),
                   line.end());
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '%' && line.size() > 1)
            return false;   // a Gerber parameter block
        if (line.find('D') != std::string::npos && line.find("G04") == std::string::npos &&
            line.rfind("DETECT", 0) != 0)
            return false;   // D codes draw; a drill program has none
        if (line.rfind("G04", 0) == 0)
            return false;
        if (line == "M48")
            header = true;
        else if (line.size() > 2 && line[0] == 'T' && std::isdigit(static_cast<unsigned char>(line[1])) &&
                 line.find('C') != std::string::npos)
            toolTable = true;
    }
    return header || toolTable;
}

}  // namespace

CFileKind SniffFileKind(const std::string& path)
{
    std::ifstream file(ResolvePathNoCase(path), std::ios::binary);
    if (!file)
        return {};
    std::string head(4096, '\0');
    file.read(head.data(), std::streamsize(head.size()));
    head.resize(std::size_t(file.gcount()));
    if (StartsWith(head, "PK\x03\x04", 4) || StartsWith(head, "PK\x05\x06", 4))
        return {EFileKind::Archive, "ZIP"};
    if (StartsWith(head, "\x1f\x8b", 2))
        return {EFileKind::Archive, "gzip"};
    if (StartsWith(head, "7z\xbc\xaf\x27\x1c", 6))
        return {EFileKind::Archive, "7-Zip"};
    if (StartsWith(head, "Rar!\x1a\x07", 6))
        return {EFileKind::Archive, "RAR"};
    if (StartsWith(head, "%PDF-", 5))
        return {EFileKind::Document, "PDF"};
    if (LooksLikeDrillProgram(head))
        return {EFileKind::DrillProgram, "Excellon"};
    return {};
}

std::string ForeignFileMessage(const std::string& path, bool photoplot)
{
    const CFileKind kind = SniffFileKind(path);
    switch (kind.kind) {
    case EFileKind::Archive:
        return WithValues(IDS_FILE_IS_ARCHIVE, {path, kind.name});
    case EFileKind::Document:
        return WithValues(IDS_FILE_IS_DOCUMENT, {path, kind.name});
    case EFileKind::DrillProgram:
        return photoplot ? WithName(IDS_FILE_IS_DRILL_NOT_GERBER, path) : std::string();
    case EFileKind::Unknown:
        break;
    }
    return {};
}
