// Where the open job's working files are kept: the parked board sides, the
// text and plane files a project embeds, the undo snapshots. They live in
// this copy of the program's own folder inside the system folder, so two
// copies sharing a system folder never write into each other's job, and
// what a crashed copy leaves is never read by another.
#pragma once

#include <string>

// The path of the working file `name` ("top.tmp", "undo3", ...).
std::string WorkingFilePath(const std::string& name);
// The folder that holds them for the system folder `systemDir`.
std::string WorkingFolder(const std::string& systemDir);
// The name of this copy's resume project, which the drilling job saves so
// that an interrupted job can be opened again and continued. It lies in the
// system folder itself, not in the working folder, so that it outlives the
// copy (a crash, a power cut, the program closed mid-job), and is named
// after this copy's working folder: "temp.XXXXXX.prj" beside
// "session.XXXXXX", so that a job another running copy drills never
// overwrites it.
std::string ResumeProjectName(const std::string& systemDir);
