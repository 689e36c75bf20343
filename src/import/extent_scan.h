// Extent pre-scans: the extent of the copper files and of the route file is
// measured before they are read, so that every reader shifts its data to one
// common origin (g_DataOriginX/Y) and the board extent (g_Board*) holds them
// all.
#pragma once

#include <string>

class CBoardModel;

// The copper files joined by ";": the origin lowered to them, their size into
// model.m_GerberExtent. A file that cannot be read is reported and ends the
// scan with nothing measured. Files whose copper (arcs as they sweep
// included) reaches beyond any machine table are refused, naming the file
// and the line that reaches so far: false, with nothing measured.
bool ScanGerberExtent(CBoardModel& model, const std::string& paths);
// The same refusal without measuring: for files read where they stand.
bool GerberWithinTable(CBoardModel& model, const std::string& paths);
// The route file (Gerber or HPGL by g_RouteFormat): the origin lowered to it
// with a 100 mil margin, and the corners of its data less that origin (where
// the route reader puts them) into model.m_DataExtent; an empty extent when
// it holds no coordinate.
void ScanRouteExtent(CBoardModel& model, const std::string& path);
