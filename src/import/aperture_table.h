// The aperture table of a board model and the macros its apertures use: the
// aperture file read through a FILETYPE block of the settings text, the
// look-ups by D code (the operator is asked for a code the table lacks) and
// the apertures and macros an RS-274X file defines.
#pragma once

#include "platform/object_lists.h"
#include "records/aperture_records.h"

#include <string>

class CBoardModel;

// A view of the model's table; it owns nothing and is made where needed.
class CApertureTable {
public:
    explicit CApertureTable(CBoardModel& model);

    // Replaces the table with the aperture file g_CurrentApertureFile read
    // through FILETYPE block g_ApertureFormat (an empty name leaves it
    // empty). A block that is missing, a file that cannot be read (left
    // empty) or one that gives no aperture is reported with the file's name
    // when `report` is set; a pre-scan that reads the same file again right
    // after passes false, so each failure is told once.
    void Load(bool report = true);

    CApertureRecord* Find(const std::string& code) const;
    // The width answers 1.0 while the plain layer reader is inside a region.
    float Width(const std::string& code);
    float Height(const std::string& code) const;
    std::string Shape(const std::string& code) const;
    // The table position of a code (asked from the operator and added when
    // missing); wide, so more than 256 apertures stay apart.
    int Index(const std::string& code);
    // Width, Height, Index and Find of one code at one look-up, as a stroke
    // of it asks them in that order: the code is asked from the operator
    // once when the table lacks it.
    CApertureRecord* LookUp(const std::string& code, float& width, float& height, int& index);
    // The operator is asked for a missing code unless it is empty or one of
    // the codes never asked ("D02M", "G01D"); the answer is appended.
    static bool MayAsk(const std::string& code);
    // While a CKeptApertureAnswers lives, a code asked for in one file is
    // asked once: a later reading of that file (the read after its pre-
    // scan) takes the same answer.
    CApertureRecord* Ask(const std::string& code);
    // The file whose codes are looked up from here on.
    void BeginFile(const std::string& path) { m_File = path; }

    // An aperture definition ("ADD10C,0.01*"): the aperture is added, or
    // rewritten when its D code is in the table already.
    // A macro name is looked up among the macros of the same `reading` of
    // a file, the one defined last winning.
    void Define(const std::string& param, long reading = 0);
    // An aperture macro ("AMNAME*body") of one reading of a file; one
    // without a '*' is ignored.
    void DefineMacro(const std::string& param, long reading = 0);

private:
    CApertureList& m_Apertures;
    COwnedList<CApertureMacro>& m_Macros;
    const int& m_AreaFillFlag;
    std::string m_File;
};

// The operator's answers for the D codes files lacked, kept by file while
// one of these lives (a job's load, which reads each copper file more than
// once), so each code of a file is asked once.
class CKeptApertureAnswers {
public:
    CKeptApertureAnswers();
    ~CKeptApertureAnswers();
    CKeptApertureAnswers(const CKeptApertureAnswers&) = delete;
    CKeptApertureAnswers& operator=(const CKeptApertureAnswers&) = delete;

private:
    bool m_Outer = false;
};

// The width of table position `index` (0 outside the table), 1.0 while
// `areaFill` is set, as the view draws a record's aperture.
float ApertureWidthAt(const CApertureList& apertures, int index, bool areaFill);
