// deckweld-join --report FILE: what happened to each input of a join and to
// the join itself, as JSON (the keys are described in the README, "Join
// report"), written whole or not at all.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "join/JoinDriver.h"
#include "platform/ListControl.h"

namespace deckweld {

inline constexpr const char* kOpenXmlFormatName = "Open XML presentation";
inline constexpr const char* kPpt97FormatName = "PowerPoint 97-2003";

struct JoinReportInput {
  const JoinSummary& summary;
  // The entries of the list the join was given, in order: those after the
  // accounts in the summary were not reached (the join was stopped).
  std::vector<std::string> listed;
  bool ppt97 = false;
  int exitStatus = 0;
  // The output's name, as the reasons a file is not whole give it.
  std::string outputName = kOutputFileName;
};

std::string joinReportJson(const JoinReportInput& input);

// Writes `text` to a file beside `path` and renames it over `path`, so that
// `path` holds either its old content or the whole report. Fails with a
// Failure carrying the system's error number and what could not be done.
void writeFileWhole(const std::string& path, const std::string& text);

// Whether the folder the report is to be written in exists, asked before the
// join starts so that a report that cannot be written is known at once.
bool reportFolderExists(const std::string& path);

// The report of the join the driver ran last over the list, written to
// `path`; a failure is printed on `errors` and does not change the status.
void writeJoinReport(const std::string& path, const JoinDriver& driver, const ListControl& list, bool ppt97,
                     int exitStatus, std::FILE* errors);

}  // namespace deckweld
