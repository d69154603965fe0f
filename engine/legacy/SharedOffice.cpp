#include "engine/legacy/SharedOffice.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

namespace deckweld::engine {

namespace {

// The smallest presentation LibreOffice opens: one empty page, flat XML.
constexpr const char* kPlaceholder =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">\n"
    " <office:master-styles><style:master-page style:name=\"Default\"/></office:master-styles>\n"
    " <office:body><office:presentation>"
    "<draw:page draw:name=\"page1\" draw:master-page-name=\"Default\"/>"
    "</office:presentation></office:body>\n"
    "</office:document>\n";

constexpr const char* kPlaceholderName = "placeholder.fodp";

// Lock files may be switched off in LibreOffice's configuration; an instance
// that has run this long without one is taken to be ready.
constexpr auto kReadyWithoutLock = std::chrono::seconds(20);

}  // namespace

SharedOffice::SharedOffice(const std::string& program, std::vector<std::string> commonArgs,
                           std::string folder)
    : folder_(std::move(folder)),
      log_(folder_ + "/office.log"),
      lockFile_(folder_ + "/.~lock." + kPlaceholderName + "#") {
  const std::string placeholder = folder_ + "/" + kPlaceholderName;
  {
    std::ofstream out(placeholder, std::ios::binary | std::ios::trunc);
    out << kPlaceholder;
  }
  std::vector<std::string> args = std::move(commonArgs);
  args.push_back(placeholder);
  process_ = ChildProcess::start(program, args, log_, /*watched=*/true);
}

SharedOffice::~SharedOffice() { end(); }

bool SharedOffice::waitReady(ChildProcess::Clock::time_point deadline) {
  const auto started = ChildProcess::Clock::now();
  for (;;) {
    if (!process_.running()) return false;
    std::error_code ec;
    if (std::filesystem::exists(lockFile_, ec)) return true;
    const auto now = ChildProcess::Clock::now();
    if (now - started >= kReadyWithoutLock) return true;
    if (now >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void SharedOffice::end() {
  if (process_.started()) process_.endGroup(std::chrono::seconds(5));
}

std::size_t SharedOffice::logSize() const {
  std::error_code ec;
  const auto size = std::filesystem::file_size(log_, ec);
  return ec ? 0 : static_cast<std::size_t>(size);
}

std::string SharedOffice::logFrom(std::size_t offset) const {
  std::ifstream in(log_, std::ios::binary);
  if (!in) return {};
  in.seekg(static_cast<std::streamoff>(offset));
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace deckweld::engine
