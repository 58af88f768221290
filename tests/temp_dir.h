// Where tests put their temporary files: under $TMPDIR, as the system's own
// tools do, made if it is missing, or /tmp when it is unset or empty.
#ifndef CPCACHE_TESTS_TEMP_DIR_H
#define CPCACHE_TESTS_TEMP_DIR_H

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

inline std::string temp_dir() {
    const char *dir = std::getenv("TMPDIR");
    if (dir == nullptr || *dir == '\0') return "/tmp";
    // The build's scratch folder, which a clean of it may have removed.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

// Makes a new directory "PARENT/NAME.XXXXXX" and returns its path, or ""
// when it cannot be made.
inline std::string make_temp_dir(const std::string &parent, const std::string &name) {
    std::string path = parent + "/" + name + ".XXXXXX";
    if (mkdtemp(path.data()) == nullptr) return "";
    return path;
}

#endif
