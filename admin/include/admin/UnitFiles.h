#pragma once

#include "admin/LegacyService.h"

#include <string>

namespace tavlin::admin {

// The file system below a root, as far as the old-service rule needs it.
class UnitFiles {
public:
    virtual ~UnitFiles() = default;
    // What is at an absolute path, not following a final link; a link's text is filled in and,
    // where it leads to a file that everyone may read, that file's text (at most 64 KiB).
    virtual FileEntry look(const std::string& path) const = 0;
};

// The real file system, with every absolute path taken below `root` ("/" for the machine).
class RootedFiles final : public UnitFiles {
public:
    explicit RootedFiles(std::string root);
    FileEntry look(const std::string& path) const override;
    std::string at(const std::string& path) const;

private:
    std::string root_;
};

// What of the 1.x daemon is on disk.
struct LegacyFindings {
    bool unit = false; // its unit at the old path
    bool tool = false; // its program, whatever is at that path
    bool any() const { return unit || tool; }
};

LegacyFindings findLegacy(const UnitFiles& files, const Installation& installation);

} // namespace tavlin::admin
