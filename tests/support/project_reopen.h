// A job saved as a project, opened as File > Open does and saved again at
// the same path: the project must open, and both saves give the same bytes
// (but for the word in the head that says the project was read).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class CVelmDoc;

// A file's bytes (none when it cannot be read).
std::vector<std::uint8_t> ReadBytes(const std::string& path);

testing::AssertionResult SavesAndReopens(CVelmDoc& doc, const std::string& path);
