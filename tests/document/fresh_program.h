// A program started afresh in a folder, for the tests that load whole jobs
// as an operator's first start would.
#pragma once

#include "document/velm_doc.h"
#include "platform/paths.h"
#include "platform/program_objects.h"
#include "settings/default_files.h"
#include "settings/system_settings_dlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

// A settings store and a system folder never used before in `folder`, the
// program's objects as at its start, and a document that has read the
// settings file there.
inline std::unique_ptr<CVelmDoc> FreshProgramIn(const std::string& folder)
{
    std::filesystem::create_directories(folder);
    ::setenv("ORDUNE_SETTINGS_FILE", JoinPath(folder, "settings.reg").c_str(), 1);
    ResetProgramObjects();
    EXPECT_TRUE(SeedSystemDir(folder));
    g_SystemDir = folder;
    auto doc = std::make_unique<CVelmDoc>();
    EXPECT_EQ(doc->LoadSettings(), 1);
    return doc;
}
