// The folders of this process's own (see instance_folder.h): each is made
// under a passing name, locked, and only then given the lock file's name
// that a sweep looks for, so a folder still being made is never taken for
// one a process left behind.
#include "platform/instance_folder.h"

#include "platform/program_objects.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* kFolderPrefix = "session.";
constexpr const char* kLockName = "lock";
constexpr const char* kLockMaking = "lock.new";

struct CHeldFolder {
    std::string path;   // ends in '/'
    int lock = -1;      // flock'ed for the process's life
    pid_t owner = 0;    // a forked child that exits leaves it alone
};

void Release(CHeldFolder& folder)
{
    if (folder.owner != ::getpid())
        return;
    std::error_code error;
    fs::remove_all(folder.path, error);
    if (folder.lock >= 0)
        ::close(folder.lock);
    folder.lock = -1;
}

// The folders held, by parent; let go at exit and at each reset.
class CHeldFolders {
public:
    std::map<std::string, CHeldFolder> folders;
    ~CHeldFolders() { ReleaseAll(); }
    void ReleaseAll()
    {
        for (auto& [parent, folder] : folders)
            Release(folder);
        folders.clear();
    }
};

CHeldFolders& Held()
{
    static CHeldFolders held;
    static CProgramObjectReset reset([] { held.ReleaseAll(); });
    return held;
}

std::string WithSlash(std::string dir)
{
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    return dir;
}

// Removes the folders inside `parent` whose lock no process holds.
void SweepLeftFolders(const std::string& parent)
{
    std::vector<fs::path> left;
    std::error_code error;
    for (fs::directory_iterator it(parent, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename().string().rfind(kFolderPrefix, 0) != 0)
            continue;
        const std::string lock = (it->path() / kLockName).string();
        const int fd = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;   // being made, or no folder of ours
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            left.push_back(it->path());
        ::close(fd);
    }
    for (const fs::path& dir : left)
        fs::remove_all(dir, error);
}

CHeldFolder MakeFolder(const std::string& parent)
{
    std::string pattern = parent + kFolderPrefix + "XXXXXX";
    if (!::mkdtemp(pattern.data()))
        return {};
    const std::string dir = pattern + "/";
    const std::string making = dir + kLockMaking;
    const int fd = ::open(making.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0 ||
        ::rename(making.c_str(), (dir + kLockName).c_str()) != 0) {
        if (fd >= 0)
            ::close(fd);
        std::error_code error;
        fs::remove_all(pattern, error);
        return {};
    }
    return {dir, fd, ::getpid()};
}

}  // namespace

std::string InstanceFolder(const std::string& parent)
{
    if (parent.empty())
        return parent;
    const std::string key = WithSlash(parent);
    auto& folders = Held().folders;
    auto found = folders.find(key);
    if (found != folders.end()) {
        if (found->second.owner == ::getpid())
            return found->second.path;
        // A forked child is a process of its own: its parent's folder (and
        // the lock, which stays the parent's) is not its to use.
        ::close(found->second.lock);
        folders.erase(found);
    }
    SweepLeftFolders(key);
    CHeldFolder made = MakeFolder(key);
    if (made.path.empty())
        return parent;
    return folders.emplace(key, made).first->second.path;
}

void DropInstanceFolder(const std::string& parent)
{
    auto& folders = Held().folders;
    auto found = folders.find(WithSlash(parent));
    if (found == folders.end())
        return;
    Release(found->second);
    folders.erase(found);
}
