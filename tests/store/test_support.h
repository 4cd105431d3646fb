#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/jet/jet_writer.h"

namespace orvanta::store::testing {

// Path of an Access-made fixture, or empty when the shared fixtures are not beside the checkout.
std::string fixturePath(const std::string& name);

// Under CI (CI=true) every fixture must be there: a missing one fails the test instead of
// skipping it.
bool missingFixturesFail();

// The fixture's path in `var`, or the test ends here: skipped, or failed under CI.
#define REQUIRE_FIXTURE(var, name)                                                           \
    const std::string var = ::orvanta::store::testing::fixturePath(name);                    \
    if (var.empty()) {                                                                       \
        if (::orvanta::store::testing::missingFixturesFail()) FAIL() << "fixture missing: " << (name); \
        GTEST_SKIP() << "fixture missing: " << (name);                                        \
    }
std::vector<uint8_t> readBytes(const std::string& path);

// A fresh file in the test's temporary folder holding a database of these entries.
std::string writeTemporaryDatabase(const std::vector<Entry>& entries, const std::string& name);

// A fresh folder of this test process's own under the system's temporary folder.
std::string temporaryFolder(const std::string& prefix);

// Entries numbered from 1 with titles "title N" and bodies "body N".
std::vector<Entry> numberedEntries(int count);

}  // namespace orvanta::store::testing
