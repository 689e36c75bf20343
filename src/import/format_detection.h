// Number-format detection: the Gerber and drill number formats guessed from
// the data of a ";"-separated path list and written into g_GerberFormatDlg or
// g_DrillFormatDlg (in memory only).
#pragma once

#include "platform/object_lists.h"

#include <cstddef>
#include <string>

class CBoardModel;
struct CDrillTool;
struct CFlashRecord;

// 1 when it ran to the end, 0 when AutoFormat is off or a file cannot be
// read. It leaves the flashes it found in the model's flash list (its
// tracks emptied): working data only.
// With `guess` false no format is guessed and the files are read only up to
// the aperture definition that turns the detection off: for a load whose
// next reading declares the whole format before it reads a number
// (GerberFormatDeclaredFirst), so that any guess would be overwritten unused.
int DetectGerberFormat(CBoardModel& model, const std::string& paths, bool guess = true);
// The first file of the list; the holes it found are left in `holes`.
void DetectDrillFormat(CBoardModel& model, const std::string& paths,
                       COwnedList<CDrillTool>& holes);
// Zero suppression, unit and digit counts from the digit strings and the
// steps between points; 1, or 0 when a file cannot be read.
int DetectGerberDigits(CBoardModel& model, const std::string& paths);
// The most digits an X or Y coordinate of the files has (its sign left off).
std::size_t LongestGerberField(const std::string& paths);
int DetectDrillDigits(CBoardModel& model, const std::string& paths);
// The decimal digits from the power-of-ten spacing of the round flashes or
// the holes.
void DetectGerberScale(const COwnedList<CFlashRecord>& flashes);
void DetectDrillScale(const COwnedList<CDrillTool>& tools);

// The number format a Gerber file was read in: the Gerber format settings
// as they stood after it was read.
struct CGerberReading {
    int unitInt = 0, unitDec = 0, inchMM = 0, zeroSup = 0;
    bool operator==(const CGerberReading&) const = default;
    static CGerberReading Current();
};

// The whole and decimal digits a header states for a reading, fitted to
// the longest coordinate of the file: with leading zeros left out
// (`zeroSup` 0) the decimals count and the rest is whole, at least as many
// as the unit is usually given with; otherwise what follows the whole digits
// is decimals.
struct CHeaderDigits {
    int integer = 0, decimals = 0;
};
CHeaderDigits HeaderDigits(int unitInt, int unitDec, int inchMM, int zeroSup, std::size_t longest);

// The files of a ";"-separated list that do not say how their numbers read
// (GerberNumbersDeclared): their names, comma-separated (empty when all
// do), and the most digits a coordinate of theirs has.
struct COpenGerberNumbers {
    std::string names;
    std::size_t longest = 0;
};
COpenGerberNumbers OpenGerberNumbers(const std::string& list);

// A Gerber file that does not say how its numbers read is read in the
// format the settings hold (which the detection may have guessed from the
// copper's data): a plot read at ten times or a tenth of its size looks as
// whole as the right one, so the operator is told which reading was taken,
// as the header that would declare it, and how far the data came out.
void TellGerberReading(const COpenGerberNumbers& open, const CGerberReading& reading, double width,
                       double height);
