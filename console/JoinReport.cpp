/*
 * Builds the JSON join report from the driver's last summary and the list the join was given, and
 * writes it to a file or to standard output. Each reached file gets an account object, and the
 * list entries after the accounts get objects with the same keys, marked as not reached. The
 * output's format is read from the written file's first bytes rather than taken from the flag.
 * Write failures are printed rather than thrown.
 */
#include "console/JoinReport.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/JsonWriter.h"
#include "platform/Failure.h"
#include "platform/ReplacementFile.h"

namespace deckweld {

namespace {

void sizeObject(JsonWriter& json, const automation::SlideSize& size) {
  json.beginObject();
  json.key("widthEmu");
  json.value(size.width);
  json.key("heightEmu");
  json.value(size.height);
  json.endObject();
}

void stringArray(JsonWriter& json, const std::vector<std::string>& texts) {
  json.beginArray();
  for (const auto& text : texts) json.value(text);
  json.endArray();
}

void accountObject(JsonWriter& json, const EntryAccount& entry, const std::string& outputName) {
  const EntryResult& result = entry.result;
  const bool whole = result.whole();
  // Slides count as joined only when the file was saved, and a negative slidesSaved is clamped to
  // 0.
  const int joined = result.saved ? std::max(result.slidesSaved, 0) : 0;
  json.beginObject();
  json.key("path");
  json.value(entry.source);
  json.key("reached");
  json.value(true);
  json.key("joinedWhole");
  json.value(whole);
  // With both counts known, sourceSlides reports the file's whole count and the gap is the
  // unselected part: a file of 10 slides with 3 chosen and saved gives sourceSlides 10,
  // slidesJoined 3, slidesLeftOut 0 and slidesNotSelected 7.
  const bool selected = result.fileSlides >= 0 && result.sourceSlides >= 0;
  json.key("sourceSlides");
  if (result.sourceSlides >= 0) {
    json.value(selected ? result.fileSlides : result.sourceSlides);
  } else {
    json.null();
  }
  json.key("slidesJoined");
  json.value(joined);
  json.key("slidesLeftOut");
  if (result.sourceSlides >= 0) {
    json.value(std::max(result.sourceSlides - joined, 0));
  } else {
    json.null();
  }
  json.key("slidesNotSelected");
  json.value(selected ? std::max(result.fileSlides - result.sourceSlides, 0) : 0);
  json.key("reason");
  if (whole) {
    json.null();
  } else {
    json.value(reasonNotWhole(entry, outputName));
  }
  json.key("reports");
  stringArray(json, entry.reports);
  json.key("scale");
  if (!result.fitted()) {
    json.null();
  } else {
    json.beginObject();
    json.key("factor");
    json.value(result.scale());
    json.key("from");
    sizeObject(json, result.sourceSize);
    json.key("to");
    sizeObject(json, result.outputSize);
    json.endObject();
  }
  json.key("slideSize");
  if (result.sourceSize.known()) {
    sizeObject(json, result.sourceSize);
  } else {
    json.null();
  }
  json.key("throughLibreOffice");
  json.value(result.converted);
  json.key("notCarriedOver");
  stringArray(json, result.notCarriedOver);
  json.key("seconds");
  json.value(entry.seconds);
  json.endObject();
}

// Has the same keys as an account, with null for counts never learned, so every element of inputs
// has one shape.
void notReachedObject(JsonWriter& json, const std::string& path) {
  json.beginObject();
  json.key("path");
  json.value(path);
  json.key("reached");
  json.value(false);
  json.key("joinedWhole");
  json.value(false);
  json.key("sourceSlides");
  json.null();
  json.key("slidesJoined");
  json.value(0);
  json.key("slidesLeftOut");
  json.null();
  json.key("slidesNotSelected");
  json.null();
  json.key("reason");
  json.value("the join was stopped before this file");
  json.key("reports");
  stringArray(json, {});
  json.key("scale");
  json.null();
  json.key("slideSize");
  json.null();
  json.key("throughLibreOffice");
  json.value(false);
  json.key("notCarriedOver");
  stringArray(json, {});
  json.key("seconds");
  json.value(0.0);
  json.endObject();
}

// The format the output has, told by its content: a 97-2003 conversion that
// failed leaves the Open XML output in place, and the report says so.
const char* outputFormat(const JoinSummary& summary, bool ppt97) {
  // When nothing was written, the name follows the requested format, since there is no file to
  // read.
  if (!summary.outputWritten) return ppt97 ? kPpt97FormatName : kOpenXmlFormatName;
  static const std::string kCompoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
  std::string head(kCompoundFile.size(), '\0');
  const int fd = ::open(summary.output.c_str(), O_RDONLY | O_CLOEXEC);
  // An output that cannot be opened also falls back to the requested format's name.
  if (fd < 0) return ppt97 ? kPpt97FormatName : kOpenXmlFormatName;
  const ssize_t got = ::read(fd, head.data(), head.size());
  ::close(fd);
  // Only a full read that matches the fixed 8-byte signature gives the 97-2003 name; a short read
  // or any other start gives Open XML.
  return got == static_cast<ssize_t>(head.size()) && head == kCompoundFile ? kPpt97FormatName
                                                                           : kOpenXmlFormatName;
}

}  // namespace

std::string joinReportJson(const JoinReportInput& input) {
  const JoinSummary& summary = input.summary;
  JsonWriter json;
  json.beginObject();
  json.key("output");
  json.beginObject();
  json.key("path");
  json.value(summary.output);
  json.key("written");
  json.value(summary.outputWritten);
  json.key("format");
  json.value(outputFormat(summary, input.ppt97));
  json.key("slides");
  json.value(summary.outputWritten ? summary.outputSlides : 0);
  json.endObject();
  json.key("exitStatus");
  json.value(input.exitStatus);
  json.key("stopped");
  json.value(summary.stopped);
  json.key("files");
  // The larger count keeps files right when listing failed and listed was cleared, since the
  // accounts alone then stand for the list.
  json.value(static_cast<int>(std::max(input.listed.size(), summary.entries.size())));
  json.key("filesJoinedWhole");
  // With no output written, no file is in it, whatever joinedWhole counted.
  json.value(summary.outputWritten ? summary.joinedWhole : 0);
  json.key("inputs");
  json.beginArray();
  for (const auto& entry : summary.entries) accountObject(json, entry, input.outputName);
  // Accounts cover the first list entries in order, so with 5 listed and 3 accounts, listed[3] and
  // listed[4] are the files not reached.
  for (std::size_t i = summary.entries.size(); i < input.listed.size(); ++i)
    notReachedObject(json, input.listed[i]);
  json.endArray();
  json.endObject();
  return json.text();
}

void writeFileWhole(const std::string& path, const std::string& text) { replaceFile(path, text, true); }

bool reportFolderExists(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // "r.json" gives ".", "/r.json" gives "/" (the root kept as its slash), and "out/r.json" gives
  // "out".
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
  struct stat status {};
  // stat follows symbolic links, so a link to a folder counts as the folder.
  return ::stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

void writeJoinReport(const std::string& path, const JoinDriver& driver, const ListControl& list, bool ppt97,
                     int exitStatus, std::FILE* errors) {
  JoinReportInput input{driver.lastJoin(), {}, ppt97, exitStatus, driver.outputName()};
  try {
    // List entries are numbered from 1 to count.
    for (int i = 1; i <= list.count(); ++i) input.listed.push_back(list.text(i));
  } catch (...) {
    // The accounts alone then: every entry the join reached is among them.
    input.listed.clear();
  }
  try {
    if (path == "-") {
      const std::string text = joinReportJson(input);
      // A short write or a failed flush is printed on errors, and the status passed in is left as
      // it is.
      if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        std::fprintf(errors, "deckweld-join: --report: cannot write to standard output\n");
      return;
    }
    writeFileWhole(path, joinReportJson(input));
  } catch (const Failure& failure) {
    std::fprintf(errors, "deckweld-join: --report: cannot write %s: %s\n", path.c_str(),
                 failure.description().c_str());
  }
}

}  // namespace deckweld
