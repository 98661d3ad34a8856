// Command line of the framework: the process command line as one string, split into
// name=value switches; seven switches are known and any other ends the process.

#include "framework/app/kit_app_base.h"

#include "base/path_utils.h"
#include "platform/folder.h"

#include <cstdio>
#include <cstdlib>

namespace Kit {

namespace {

// Absolute in the sense the switches use: a drive letter ("c:...") or a UNC-like "\\".
// Our own paths start with '/', which counts as absolute too.
bool IsAbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return true;
    return path.size() >= 2 && (path[1] == ':' || (path.size() >= 3 && path[2] == '\\'));
}

// The rotating demo files live in the data folder (the working folder while it is empty), like
// the demo file of -demofile: scanning, deleting and both paths use the same place.
std::string DemoBasePath(const std::string& baseName) {
    return IsAbsolutePath(baseName) ? baseName : GetAppDataFolder() + baseName;
}

} // namespace

void KitAppBase::SetCommandLine(int argc, const char* const* argv) {
    mCommandLine.clear();
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i] != nullptr ? argv[i] : "";
        if (i > 0) mCommandLine += ' ';
        if (arg.find_first_of(" \t\"") != std::string::npos || (i == 0 && arg.empty())) {
            // The parser has no escape for a quote inside quotes: drop such quotes rather than
            // let them end the token early.
            std::string quoted = "\"";
            for (char c : arg)
                if (c != '"') quoted += c;
            mCommandLine += quoted + "\"";
        } else {
            mCommandLine += arg;
        }
    }
}

void KitAppBase::ParseCommandLine() {
    const std::string& line = mCommandLine;
    std::size_t end;
    if (!line.empty() && line[0] == '"') {
        const std::size_t close = line.find('"', 1);
        end = close == std::string::npos ? line.size() : close + 1;
    } else {
        end = line.find(' ');
        if (end == std::string::npos) end = line.size();
    }
    if (end < line.size() && line[end] == ' ') ParseCommandLineTokens(line.substr(end + 1));
    mCommandLineParsed = true;
}

void KitAppBase::ParseCommandLineTokens(const std::string& text) {
    std::string name;
    std::string value;
    bool inQuotes = false;
    bool inValue = false;
    const auto endToken = [&] {
        if (name.empty()) return; // a token without a name keeps its value and the value mode
        HandleCmdLineParam(name, value);
        name.clear();
        value.clear();
        inValue = false;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool tokenEnds = false;
        if (c == '"') {
            inQuotes = !inQuotes;
            tokenEnds = !inQuotes;
        } else if (c == ' ' && !inQuotes) {
            tokenEnds = true;
        } else if (c == '=') {
            inValue = true;
        } else if (inValue) {
            value += c;
        } else {
            name += c;
        }
        if (tokenEnds || i + 1 == text.size()) endToken();
    }
}

void KitAppBase::HandleCmdLineParam(const std::string& name, const std::string& value) {
    if (name == "-play") {
        mDemoPlaying = true;
        mDemoRecording = false;
    } else if (name == "-record") {
        mDemoRecording = true;
        mDemoPlaying = false;
    } else if (name == "-recnum") {
        int count = std::atoi(value.c_str());
        if (count <= 0) count = 5;
        const std::string base = DemoBasePath(mDemoBaseName);
        const int highest = ScanDemoFiles(base, count, true);
        char number[32];
        std::snprintf(number, sizeof number, "%d.dmo", highest + 1);
        mDemoPath = base + number;
        mDemoRecording = true;
        mDemoPlaying = false;
    } else if (name == "-playnum") {
        int back = std::atoi(value.c_str()) - 1;
        if (back < 0) back = 0;
        const std::string base = DemoBasePath(mDemoBaseName);
        const int highest = ScanDemoFiles(base, back, false);
        char number[32];
        std::snprintf(number, sizeof number, "%d.dmo", highest - back);
        mDemoPath = base + number;
        mDemoPlaying = true;
        mDemoRecording = false;
    } else if (name == "-demofile") {
        mDemoPath = value;
        if (!IsAbsolutePath(mDemoPath)) mDemoPath = GetAppDataFolder() + mDemoPath;
    } else if (name == "-screensaver") {
        mScreenSaverMode = true;
    } else if (name == "-changedir") {
        mStartDirectory = value;
    } else if (name == "-crash") {
        // Accepted so that scripts passing it keep working; it asks for nothing here.
    } else {
        Popup(LookUpText("INVALID_COMMANDLINE_PARAM", "Invalid command line parameter: ") + name);
        // A run that did nothing it was asked for is a failure, whatever called it.
        ExitProcess(kExitInvalidSwitch);
    }
}

int KitAppBase::ScanDemoFiles(const std::string& baseName, int count, bool deleteOldest) {
    // The base may start with a folder; the listing gives names within it.
    const std::size_t slash = baseName.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : baseName.substr(0, slash + 1);
    const std::string prefix = baseName.substr(folder.size());
    int lowest = 0;
    int highest = 0;
    int found = 0;
    for (const platform::FolderEntry& entry : platform::ListFolder(baseName + "*.dmo")) {
        if (entry.isFolder || entry.name.size() <= prefix.size() + 4) continue;
        const std::string middle = entry.name.substr(prefix.size(), entry.name.size() - prefix.size() - 4);
        char* endPtr = nullptr;
        const long number = std::strtol(middle.c_str(), &endPtr, 10);
        if (middle.empty() || *endPtr != '\0') continue;
        const int n = static_cast<int>(number);
        if (found == 0 || n < lowest) lowest = n;
        if (found == 0 || n > highest) highest = n;
        ++found;
    }
    if (found == 0) return 0;
    if (deleteOldest && found >= count) {
        char number[32];
        std::snprintf(number, sizeof number, "%d.dmo", lowest);
        platform::DeleteFile(folder + prefix + number);
    }
    return highest;
}

} // namespace Kit
