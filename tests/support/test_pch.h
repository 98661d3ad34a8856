#pragma once

// The precompiled header of the test executables (cmake/ProjectHelpers.cmake): GoogleTest,
// GoogleMock and the standard headers most test files include, compiled once for all of them.
// Only headers that change seldom and declare no project names belong here; a test file still
// includes what it uses (the ThreadSanitizer build of scripts/test.sh compiles without it).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>
