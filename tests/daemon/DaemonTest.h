#pragma once

#include "DaemonHarness.h"

#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tavlin::testing {

// A test of the real daemon against probe clients: skipped unless run as root (the daemon runs
// as root and the probes as other users); the daemon's output is shown when it fails.
class DaemonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (geteuid() != 0)
            GTEST_SKIP() << "the daemon runs as root and the probes as other users";
    }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << "daemon output:\n" << daemon.log() << std::endl;
    }

    Probe probe(uid_t uid = consoleUid) { return Probe(daemon.probeExecutable(), daemon.socket(), uid); }
    Probe probe(const std::vector<std::string>& extra)
    {
        return Probe(daemon.probeExecutable(), daemon.socket(), consoleUid, extra);
    }

    DaemonHarness daemon;
};

} // namespace tavlin::testing
