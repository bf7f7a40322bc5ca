#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavlin {

// A one-line file that exists exactly while the daemon may have left sleep switched off.
// It holds the boot identifier of the boot session in which that happened.
class SessionRecord {
public:
    explicit SessionRecord(std::string path) : path_(std::move(path)) {}

    // The stored text, untrimmed; absent when there is no readable record. Empty is present.
    std::optional<std::string> load() const;
    // Replaces the record atomically (temporary file, then rename) with mode 0600, in a
    // directory of mode 0700. Failures are ignored: the caller has nothing better to do.
    void save(std::string_view boot) const;
    // Deletes the record; a missing file is not an error.
    void clear() const;

    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace tavlin
