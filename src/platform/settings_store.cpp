// Parsing and writing the settings file.
#include "platform/settings_store.h"

#include "platform/binary_io.h"
#include "platform/paths.h"
#include "platform/program_objects.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <strings.h>

namespace {

// The problems found in the settings file, not yet shown, and every one
// reported (each is reported once a run). The program-wide objects read
// their settings while they are constructed, which may be before this
// file's own objects are: the lists are made on their first use.
struct CSettingsProblems {
    std::vector<std::string> pending;
    std::set<std::string> reported;
};

CSettingsProblems& Problems()
{
    static CSettingsProblems problems;
    return problems;
}

const CProgramObjectReset s_ProblemsReset([] {
    Problems().pending.clear();
    Problems().reported.clear();
});

// The size test rejects most pairs cheaply; strcasecmp then compares ignoring letter case, so
// "Unit" and "UNIT" name the same value or key.
bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Only the types written as a word followed by hex bytes are named here. REG_SZ is absent because
// Serialize writes text separately, so a REG_SZ whose bytes lack the final zero becomes, for "ab",
// "type1 61 62", which ParseValue reads back as type 1 with the same bytes.
const char* TypeName(std::uint32_t type)
{
    switch (type) {
    case REG_NONE: return "none";
    case REG_BINARY: return "binary";
    case REG_DWORD: return "dword";
    default: return nullptr;
    }
}

// Quotes and backslashes get a backslash, control bytes and DEL become \xHH in lower case (a tab
// becomes \x09), and bytes from 0x80 up pass through, so UTF-8 text stays readable. Unquote reads
// exactly this form back.
std::string Quote(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c == 0x7f) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads a quoted text at `pos`; false when it is not one.
bool Unquote(const std::string& line, std::size_t& pos, std::string& out)
{
    // On success `pos` ends one past the closing quote. On failure `out` holds a partial text and
    // `pos` is wherever the scan stopped.
    if (pos >= line.size() || line[pos] != '"')
        return false;
    out.clear();
    for (++pos; pos < line.size(); ++pos) {
        char c = line[pos];
        if (c == '"') {
            ++pos;
            return true;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        // A backslash as the line's last character leaves the text unterminated.
        if (++pos >= line.size())
            return false;
        c = line[pos];
        if (c == 'x') {
            // Both digits must lie inside the line: with `pos` on the x, `pos + 2` has to be a
            // valid index.
            if (pos + 2 >= line.size())
                return false;
            int hi = HexDigit(line[pos + 1]), lo = HexDigit(line[pos + 2]);
            if (hi < 0 || lo < 0)
                return false;
            // Any byte, zero included, can be written this way, so a name may contain zero bytes.
            out += static_cast<char>(hi * 16 + lo);
            pos += 2;
        } else if (c == '"' || c == '\\') {
            out += c;
        } else {
            return false;
        }
    }
    // The line ended before a closing quote.
    return false;
}

void SkipBlanks(const std::string& line, std::size_t& pos)
{
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
}

// Digit pairs may run together or be spaced: "0a0b" and "0a 0b" both give {0x0a, 0x0b}. An odd
// digit fails at the pair check, and nothing left gives empty data, which succeeds. `out` is
// partial on failure.
bool ParseHex(const std::string& line, std::size_t pos, std::vector<std::uint8_t>& out)
{
    out.clear();
    for (;;) {
        SkipBlanks(line, pos);
        if (pos >= line.size())
            return true;
        if (pos + 1 >= line.size())
            return false;
        int hi = HexDigit(line[pos]), lo = HexDigit(line[pos + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(static_cast<std::uint8_t>(hi * 16 + lo));
        pos += 2;
    }
}

// One value line; false with `why` set when it does not parse.
bool ParseValue(const std::string& line, CStoredValue& value, std::string& why)
{
    std::size_t pos = 0;
    if (!Unquote(line, pos, value.name)) {
        why = "the value name is not a quoted text";
        return false;
    }
    SkipBlanks(line, pos);
    if (pos >= line.size() || line[pos] != '=') {
        why = "\"=\" is missing after the value name";
        return false;
    }
    ++pos;
    SkipBlanks(line, pos);
    std::size_t start = pos;
    // The type word ends at the first blank; what follows it is the data.
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t')
        ++pos;
    std::string type = line.substr(start, pos - start);
    SkipBlanks(line, pos);
    if (type == "sz") {
        std::string text;
        if (!Unquote(line, pos, text)) {
            why = "the text is not properly quoted";
            return false;
        }
        SkipBlanks(line, pos);
        // Trailing blanks are allowed after the closing quote, nothing else.
        if (pos != line.size()) {
            why = "unexpected characters after the text";
            return false;
        }
        value.type = REG_SZ;
        // The stored bytes are the text plus one zero, which is what Serialize checks for: `sz ""`
        // gives the single byte {0}.
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
        return true;
    }
    if (type == "none")
        value.type = REG_NONE;
    else if (type == "binary")
        value.type = REG_BINARY;
    else if (type == "dword")
        value.type = REG_DWORD;
    else if (type.size() > 4 && type.compare(0, 4, "type") == 0 &&
             type.find_first_not_of("0123456789", 4) == std::string::npos && type.size() < 14)
        value.type = static_cast<std::uint32_t>(std::strtoul(type.c_str() + 4, nullptr, 10));
    else {
        why = "unknown value type \"" + type + "\"";
        return false;
    }
    // No length is checked per type: a dword of three bytes is kept as it is.
    if (!ParseHex(line, pos, value.data)) {
        why = "the bytes are not pairs of hexadecimal digits";
        return false;
    }
    return true;
}

}  // namespace

std::string CSettingsStore::DefaultPath()
{
    // An empty variable counts as unset.
    const char* path = std::getenv("ORDUNE_SETTINGS_FILE");
    if (path && *path)
        return path;
    return UserConfigDir() + "settings.reg";
}

namespace {

// The stores last parsed, by file: the program reads a value at a time, each
// read opening the key afresh, and would otherwise read and parse the whole
// file for each.
struct CParsedStore {
    // Taken before the read that produced `store`.
    CFileStamp stamp;
    CSettingsStore store;
    // A file modified moments before it was read may be rewritten in place
    // unseen by its stamp (CFileStamp::Recent): until its time is safely
    // past, it is read again and compared with the text parsed (reading is
    // cheap, parsing is not).
    bool racy = false;
    std::string text;
};

std::map<std::string, CParsedStore>& ParsedStores()
{
    // Keyed by the path string as given: two spellings of one file get separate entries.
    static std::map<std::string, CParsedStore> parsed;
    return parsed;
}

const CProgramObjectReset s_ParsedReset([] { ParsedStores().clear(); });

}  // namespace

bool CSettingsStore::Load()
{
    // Cleared first, so a failed load leaves an empty store rather than the old contents.
    m_Sections.clear();
    m_Problems.clear();
    m_LoadedText.clear();
    // Stamped before the read: a file changed while it is read is then
    // parsed again next time instead of being taken for what was read.
    CFileStamp stamp;
    const bool stamped = StampOf(m_Path, stamp);
    // Decided now, but acted on only after any kept entry is dropped, so a file deleted since its
    // last parse leaves no stale entry behind.
    const bool missing = !stamped && errno == ENOENT;
    auto& parsed = ParsedStores();
    std::vector<std::uint8_t> bytes;
    std::string error;
    bool read = false;
    if (auto it = parsed.find(m_Path); it != parsed.end()) {
        CParsedStore& kept = it->second;
        bool same = stamped && kept.stamp == stamp;
        // A racy entry is read again and compared byte for byte. If the bytes differ, `read` stays
        // true and `bytes` already holds the new contents, so the read below is skipped.
        if (same && kept.racy) {
            read = ReadWholeFile(m_Path, bytes, &error);
            same = read && std::equal(bytes.begin(), bytes.end(), kept.text.begin(), kept.text.end());
            if (same && !stamp.Recent()) {
                kept.racy = false;
                kept.text.clear();
            }
        }
        if (same) {
            *this = kept.store;
            return true;
        }
        // Any mismatch drops the entry; it is replaced after the new parse.
        parsed.erase(it);
    }
    if (missing)
        return true;  // no file yet: an empty store
    // A file that fopen cannot open counts as absent. Only a file that opens but cannot be read
    // whole gives false, with ReadWholeFile's error as the problem.
    if (!read && !ReadWholeFile(m_Path, bytes, &error)) {
        std::FILE* probe = std::fopen(m_Path.c_str(), "rb");
        if (!probe)
            return true;  // no file yet: an empty store
        std::fclose(probe);
        m_Problems.push_back(error);
        return false;
    }
    Parse(std::string(bytes.begin(), bytes.end()));
    if (!m_Problems.empty())
        m_LoadedText.assign(bytes.begin(), bytes.end());
    // Only a file whose stamp was taken is kept; a recent stamp also keeps the text for the byte
    // comparison.
    if (stamped) {
        CParsedStore kept{stamp, *this, false, {}};
        if (stamp.Recent()) {
            kept.racy = true;
            kept.text.assign(bytes.begin(), bytes.end());
        }
        parsed.insert_or_assign(m_Path, std::move(kept));
    }
    return true;
}

// Nothing is cleared here; Load does that. Text parsed into a store that already has values merges
// into it through Set.
void CSettingsStore::Parse(const std::string& text)
{
    Section* section = nullptr;
    std::size_t lineStart = 0;
    int lineNumber = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string line = text.substr(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        // Every line is counted, blank and comment lines included, so the numbers in problem
        // messages match an editor's.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::size_t first = line.find_first_not_of(" \t");
        // Only whole lines are comments: indentation, then ";" or "#".
        if (first == std::string::npos || line[first] == ';' || line[first] == '#')
            continue;
        line.erase(0, first);
        std::string where = m_Path + " line " + std::to_string(lineNumber) + ": ";
        if (line[0] == '[') {
            // The key is everything up to the last "]", so text after it is dropped: "[A]x" gives
            // key "A". A close at index 1 means an empty "[]".
            std::size_t close = line.rfind(']');
            if (close == std::string::npos || close == 1) {
                m_Problems.push_back(where + "a key line needs a name inside [ ]; skipped");
                // Without this reset, values after a bad key line would land in the previous key;
                // instead each is reported.
                section = nullptr;
                continue;
            }
            std::string key = line.substr(1, close - 1);
            // A key line repeated in another case reuses the first section, keeping its first
            // spelling, and the values merge.
            CreateKey(key);
            section = FindSection(key);
            continue;
        }
        CStoredValue value;
        std::string why;
        if (!section) {
            m_Problems.push_back(where + "a value before any [key] line; skipped");
            continue;
        }
        if (!ParseValue(line, value, why)) {
            m_Problems.push_back(where + why + "; the value was skipped");
            continue;
        }
        // When a name appears twice in a key, the later value wins.
        Set(section->key, value);
    }
    if (!m_Problems.empty())
        ReportSettingsProblems(m_Problems);
}

std::string CSettingsStore::Serialize() const
{
    static const char hex[] = "0123456789abcdef";
    std::string out = "; Ordune settings: one value a line, name = type bytes.\n";
    for (const Section& section : m_Sections) {
        out += "\n[" + section.key + "]\n";
        for (const CStoredValue& value : section.values) {
            out += Quote(value.name) + " = ";
            const std::vector<std::uint8_t>& d = value.data;
            // Only data ending in a zero byte is written as text; inner zeros survive as \x00.
            // Empty REG_SZ data is written as "type1" with no bytes.
            if (value.type == REG_SZ && !d.empty() && d.back() == 0) {
                out += "sz " + Quote(std::string(d.begin(), d.end() - 1));
            } else {
                const char* name = TypeName(value.type);
                out += name ? name : "type" + std::to_string(value.type);
                for (std::uint8_t b : d) {
                    out += ' ';
                    out += hex[b >> 4];
                    out += hex[b & 15];
                }
            }
            out += '\n';
        }
    }
    return out;
}

bool CSettingsStore::Save(std::string* error)
{
    // The directory part up to and including the last "/". A bare file name gives an empty string
    // and no directories are made.
    std::string dir = m_Path.substr(0, m_Path.find_last_of('/') + 1);
    if (!dir.empty())
        MakeDirectories(dir);
    if (!m_LoadedText.empty()) {
        if (!WriteFileAtomically(m_Path + ".bad", m_LoadedText.data(), m_LoadedText.size(),
                                 error))
            return false;
        m_LoadedText.clear();
    }
    // What this process writes is read afresh, whatever the stamp says.
    ParsedStores().erase(m_Path);
    std::string text = Serialize();
    return WriteFileAtomically(m_Path, text.data(), text.size(), error);
}

CSettingsStore::Section* CSettingsStore::FindSection(const std::string& key)
{
    for (Section& s : m_Sections)
        if (SameName(s.key, key))
            return &s;
    return nullptr;
}

const CSettingsStore::Section* CSettingsStore::FindSection(const std::string& key) const
{
    for (const Section& s : m_Sections)
        if (SameName(s.key, key))
            return &s;
    return nullptr;
}

bool CSettingsStore::HasKey(const std::string& key) const { return FindSection(key) != nullptr; }

// Does nothing when a key of any case is already there, so sections are never duplicated.
void CSettingsStore::CreateKey(const std::string& key)
{
    if (!FindSection(key))
        m_Sections.push_back(Section{key, {}});
}

void CSettingsStore::DeleteKey(const std::string& key)
{
    for (auto it = m_Sections.begin(); it != m_Sections.end(); ++it)
        if (SameName(it->key, key)) {
            m_Sections.erase(it);
            return;
        }
}

// The pointer refers into the section's vector and is invalidated by any later CreateKey or Set
// that grows it.
const CStoredValue* CSettingsStore::Find(const std::string& key, const std::string& name) const
{
    const Section* s = FindSection(key);
    if (!s)
        return nullptr;
    for (const CStoredValue& v : s->values)
        if (SameName(v.name, name))
            return &v;
    return nullptr;
}

void CSettingsStore::Set(const std::string& key, const CStoredValue& value)
{
    CreateKey(key);
    // Never null here, because CreateKey just ensured the section exists.
    Section* s = FindSection(key);
    for (CStoredValue& v : s->values)
        if (SameName(v.name, value.name)) {
            // The name keeps the spelling it was first written with.
            v.type = value.type;
            v.data = value.data;
            return;
        }
    s->values.push_back(value);
}

void ReportSettingsProblems(const std::vector<std::string>& problems)
{
    // Problems are deduplicated by their exact text, which includes the path and line number. The
    // first sighting goes to standard error and is queued.
    for (const std::string& p : problems)
        if (Problems().reported.insert(p).second) {
            std::fprintf(stderr, "ordune: settings: %s\n", p.c_str());
            Problems().pending.push_back(p);
        }
}

std::vector<std::string> TakeSettingsProblems()
{
    std::vector<std::string> out;
    // The swap hands over the queue and leaves it empty. `reported` is untouched, so taken
    // problems are never queued again.
    out.swap(Problems().pending);
    return out;
}

// Values with the same name are overwritten and nothing is removed; CreateKey also brings over
// keys of `other` that have no values.
void CSettingsStore::SetAll(const CSettingsStore& other)
{
    for (const Section& section : other.m_Sections) {
        CreateKey(section.key);
        for (const CStoredValue& value : section.values)
            Set(section.key, value);
    }
}
