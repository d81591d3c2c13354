// What a test can see of its own process: its threads and mapped files.
#pragma once

#include <dirent.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

// The threads of this process whose name starts with prefix.
inline int CountThreadsNamed(const std::string& prefix)
{
    int count = 0;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr)
        return -1;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const std::string path = std::string("/proc/self/task/") + entry->d_name + "/comm";
        FILE* file = fopen(path.c_str(), "r");
        if (file == nullptr)
            continue;
        char name[64] = {};
        if (fgets(name, sizeof(name), file) != nullptr && std::string(name).rfind(prefix, 0) == 0)
            ++count;
        fclose(file);
    }
    closedir(dir);
    return count;
}

// Lines of /proc/self/maps that name a file containing part.
inline std::set<std::string> MappedFiles(const std::string& part)
{
    std::set<std::string> files;
    FILE* maps = fopen("/proc/self/maps", "r");
    if (maps == nullptr)
        return files;
    char line[4096];
    while (fgets(line, sizeof(line), maps) != nullptr) {
        std::string text(line);
        const std::size_t slash = text.find('/');
        if (slash == std::string::npos)
            continue;
        std::string file = text.substr(slash);
        if (!file.empty() && file.back() == '\n')
            file.pop_back();
        if (file.find(part) != std::string::npos)
            files.insert(file);
    }
    fclose(maps);
    return files;
}

inline bool ThreadExists(long tid)
{
    DIR* dir = opendir(("/proc/self/task/" + std::to_string(tid)).c_str());
    if (dir == nullptr)
        return false;
    closedir(dir);
    return true;
}

// The name of one thread of this process; empty when it does not exist.
inline std::string ThreadName(long tid)
{
    FILE* file = fopen(("/proc/self/task/" + std::to_string(tid) + "/comm").c_str(), "r");
    if (file == nullptr)
        return {};
    char name[64] = {};
    const bool read = fgets(name, sizeof(name), file) != nullptr;
    fclose(file);
    std::string text = read ? name : "";
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// The log lines of a start-up that are not the start-up's own (host name,
// terminal socket).
inline std::vector<std::string> GuiLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> gui;
    for (const std::string& line : lines)
        if (line.rfind("Host Name", 0) != 0 && line.rfind("==>OM", 0) != 0 && line.find("OM Tcp") == std::string::npos)
            gui.push_back(line);
    return gui;
}
