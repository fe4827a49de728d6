// The files a connection's DV clip comes with, made as the program makes them: its special AVI
// (written by the program's generator) and its linked project file with a stored Shift.
#pragma once

#include "engine/unOrvane_DSF_Consts.h"

#include <string>

namespace orvane::testing {

// A special AVI of Duration for DVFile at Path; false when the generator does not report it made.
bool MakeSpecialAVI(const std::string &Path, const std::string &DVFile, RefTime Duration,
                    TDVStandard Standard);

// DVFile's linked project file as the special AVI page leaves it: the project name and a locked
// Shift (Shift as the page's text, e.g. "00:00:00.10").
void WriteLinkedProjectFile(const std::string &DVFile, const std::string &ProjectName,
                            const std::string &Shift);

} // namespace orvane::testing
