// A fresh folder under /tmp made the current directory for one test, as an
// application's working folder, and removed afterwards.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

class CWorkingFolder {
public:
    CWorkingFolder() = default;
    CWorkingFolder(const CWorkingFolder&) = delete;
    CWorkingFolder& operator=(const CWorkingFolder&) = delete;
    ~CWorkingFolder() { Leave(); }

    bool Enter(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr || getcwd(m_previous, sizeof(m_previous)) == nullptr)
            return false;
        m_path = pattern;
        return chdir(m_path.c_str()) == 0;
    }

    bool Leave()
    {
        if (m_path.empty())
            return true;
        const bool back = chdir(m_previous) == 0;
        const int removed = std::system(("rm -rf '" + m_path + "'").c_str());
        m_path.clear();
        return back && removed == 0;
    }

    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    char m_previous[4096] = {};
};
