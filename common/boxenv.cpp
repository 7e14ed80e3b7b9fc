/*
 * Keeps a box root, a web port and a clock delta, set by udovor_sim_setup and applied to every
 * path and clock reading. Before any setup the root is empty, the port is 80 and the delta is
 * zero, so paths and time pass through unchanged.
 */
#include "common/boxenv.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

std::string g_root;
int g_webPort = 80;
long long g_clockDelta = 0;

}  // namespace

extern "C" void udovor_sim_setup(const char* root, int webPort, long long clock)
{
    g_root = root ? root : "";
    // Trailing slashes are trimmed ("/sim/" becomes "/sim"), so joining with an absolute path
    // gives a single slash; a root of "/" is kept.
    while (g_root.size() > 1 && g_root.back() == '/')
        g_root.pop_back();
    g_webPort = webPort > 0 ? webPort : 80;
    // Storing a delta rather than the given time keeps the box clock advancing with real time.
    g_clockDelta = clock >= 0 ? clock - static_cast<long long>(time(nullptr)) : 0;
}

std::string BoxPath(const char* path)
{
    if (!path)
        return std::string();
    // Relative paths are never moved into the root.
    if (path[0] == '/' && !g_root.empty())
        return g_root + path;
    return path;
}

FILE* BoxFopen(const char* path, const char* mode)
{
    if (!path)
        return nullptr;
    return fopen(BoxPath(path).c_str(), mode);
}

int BoxOpen(const char* path, int flags, int mode)
{
    if (!path)
        return -1;
    return open(BoxPath(path).c_str(), flags, mode);
}

int BoxRename(const char* from, const char* to)
{
    return rename(BoxPath(from).c_str(), BoxPath(to).c_str());
}

int BoxUnlink(const char* path)
{
    return unlink(BoxPath(path).c_str());
}

time_t BoxTime()
{
    return static_cast<time_t>(static_cast<long long>(time(nullptr)) + g_clockDelta);
}

int BoxWebPort()
{
    return g_webPort;
}
