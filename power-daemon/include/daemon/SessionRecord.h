#pragma once

#include "daemon/OwnMasks.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavlin {

// A small file that exists exactly while the daemon may have left sleep switched off. It holds
// the boot identifier of the boot session in which that happened and, on a second line, which
// targets the daemon masked itself when that was not all of them.
class SessionRecord {
public:
    struct Contents {
        std::string boot;
        OwnMasks masks;
        friend bool operator==(const Contents&, const Contents&) = default;
    };

    explicit SessionRecord(std::string path) : path_(std::move(path)) {}

    // The stored text, untrimmed; absent when there is no readable record (also when the path is
    // anything but a regular file). Empty is present.
    std::optional<std::string> load() const;
    // Replaces the record atomically (temporary file, then rename) with mode 0600. The directory
    // must be a real directory of this process's user; it is made 0700 when it is not. False
    // when the record could not be written.
    bool save(std::string_view boot, const OwnMasks& masks = OwnMasks::everything()) const;
    // Deletes the record; a missing file is not an error.
    void clear() const;

    // "<boot>" for all targets, else "<boot>\nmasks <unit> <unit>...". Text of any other form
    // is a boot identifier alone, untrimmed, with all targets. A listed unit that is not one of
    // the sleep targets is left out.
    static std::string format(std::string_view boot, const OwnMasks& masks);
    static Contents parse(std::string_view text);

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace tavlin
