/*
 * Turns the command line into one set of settings. The caller's default client path is stored
 * first, then each word either switches on giving back or takes the next word as its value. A
 * repeated option keeps its last value, and the first bad word makes the whole result absent, so
 * half-read settings never get out.
 */
#include "DaemonOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace tavlin {

namespace {

std::optional<double> seconds(std::string_view text)
{
    const std::string copy(text);
    char* end = nullptr;
    const double value = std::strtod(copy.c_str(), &end);
    // The whole word has to be a number: "2.5" passes, while "5s" stops early and is refused, as
    // are "inf", "nan" and "-1".
    if (copy.empty() || end != copy.c_str() + copy.size() || !std::isfinite(value) || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<DaemonOptions> DaemonOptions::parse(int argc, char** argv, std::string defaultClient)
{
    DaemonOptions options;
    options.clientExecutable = std::move(defaultClient);
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--give-back") {
            options.giveBack = true;
            continue;
        }
        if (i + 1 >= argc)
            return std::nullopt;
        // The next word is taken whatever it looks like, so "--root --give-back" fails on the
        // missing slash.
        const std::string_view value = argv[++i];
        if (arg == "--root" && !value.empty() && value.front() == '/') {
            options.root = value;
        } else if (arg == "--client" && !value.empty() && value.front() == '/') {
            options.clientExecutable = value;
        } else if (arg == "--systemctl" && !value.empty() && value.front() == '/') {
            options.systemctl = value;
        } else if (arg == "--console-uid") {
            std::uint32_t uid = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), uid);
            // The uid must fill the word and fit 32 bits: "1000" passes, "10a" and "4294967296" do
            // not.
            if (error != std::errc() || end != value.data() + value.size())
                return std::nullopt;
            options.consoleUser = uid;
        } else if (arg == "--grace" && seconds(value)) {
            options.grace = *seconds(value);
        } else if (arg == "--idle-exit" && seconds(value)) {
            options.idleExit = *seconds(value);
        } else if (arg == "--hello-timeout" && seconds(value)) {
            options.helloTimeout = *seconds(value);
        } else {
            return std::nullopt;
        }
    }
    return options;
}

} // namespace tavlin
