// What a file given in the place of a board file plainly is, by its first
// bytes: an archive, a document, or the other of the two board formats. A
// reader told it is neither of those goes on and reads the file as it is;
// this only turns a generic "cannot be read" into a message that says what
// the file is and what to do with it.
#pragma once

#include <string>

enum class EFileKind {
    Unknown,
    Archive,      // ZIP, gzip, 7-Zip, RAR
    Document,     // PDF
    DrillProgram, // an Excellon drill program
};

struct CFileKind {
    EFileKind kind = EFileKind::Unknown;
    std::string name;   // the format: "ZIP", "PDF", "Excellon", ...
};

// Judges the first bytes of `path`; Unknown for a file that cannot be read.
CFileKind SniffFileKind(const std::string& path);

// The operator's message when `path`, given as a copper or route photoplot
// (`photoplot`) or as a drill file, is plainly something else; empty when
// it is not (or may be what it was given as).
std::string ForeignFileMessage(const std::string& path, bool photoplot);
