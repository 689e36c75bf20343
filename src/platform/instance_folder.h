// A folder of this process's own inside a folder that several copies of the
// program may share: the working files one copy keeps there are never read
// or overwritten by another. The folder is held by a lock for the process's
// life and removed when the process ends; one left behind by a process that
// ended without removing it (a crash) is removed when the next is made in
// the same folder, so nothing of it is ever picked up.
#pragma once

#include <string>

// This process's folder inside `parent`, ending in '/': made on first use.
// When it cannot be made (the parent is missing or cannot be written),
// `parent` itself, so that writing there fails as it would have.
std::string InstanceFolder(const std::string& parent);

// Removes this process's folder inside `parent`, with its files; the next
// InstanceFolder of that parent makes a new one.
void DropInstanceFolder(const std::string& parent);
