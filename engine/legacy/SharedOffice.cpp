#include "engine/legacy/SharedOffice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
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

// A small file of /proc whole; empty when it cannot be read (its process may
// have ended meanwhile).
std::string readProcFile(const std::string& path) {
  std::string text;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fd);
  return text;
}

// The named sockets that the processes of a group listen on. LibreOffice ended
// by a signal leaves the socket file of its request pipe behind in /tmp; these
// are the ones to remove after it.
std::vector<std::string> groupPipes(pid_t group) {
  std::set<std::string> inodes;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = readProcFile((entry.path() / "stat").string());
    const auto close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long parent = 0;
    long processGroup = 0;
    if (!(fields >> state >> parent >> processGroup) || processGroup != group) continue;
    for (const auto& fd : std::filesystem::directory_iterator(entry.path() / "fd", ec)) {
      const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
      if (!ec && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
  }
  std::vector<std::string> pipes;
  std::istringstream table(readProcFile("/proc/net/unix"));
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, references, protocol, flags, type, socketState, inode, path;
    if (!(fields >> slot >> references >> protocol >> flags >> type >> socketState >> inode >> path))
      continue;
    if (inodes.count(inode) && path.find("/OSL_PIPE_") != std::string::npos) pipes.push_back(path);
  }
  return pipes;
}

}  // namespace

SharedOffice::SharedOffice(const std::string& program, std::vector<std::string> commonArgs,
                           std::string folder, const std::atomic<bool>* refused)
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
  // Made only inside a folder that exists: a private folder removed meanwhile
  // is not made anew.
  const std::string temporary = folder_ + "/tmp";
  std::error_code ec;
  std::filesystem::create_directory(temporary, ec);
  process_ = ChildProcess::start(program, args, log_, ec ? std::string() : temporary, refused);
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
  if (!process_.started()) return;
  std::vector<std::string> pipes;
  try {
    if (process_.running()) pipes = groupPipes(process_.pid());
  } catch (const std::exception&) {
    // A process of the group ended while its entries were read: the pipes
    // found are not needed to end the group.
  }
  process_.endGroup(std::chrono::seconds(5));
  for (const auto& pipe : pipes) {
    struct stat st {};
    if (lstat(pipe.c_str(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == getuid()) unlink(pipe.c_str());
  }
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
