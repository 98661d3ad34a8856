#include "platform/ini_file.h"

#include "platform/file.h"
#include "platform/safe_write.h"
#include "platform/text.h"

#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>

namespace platform {
namespace {

// Serialises read-modify-write cycles of the process, so two threads writing different keys
// of one file never lose each other's change.
std::mutex gWriteLock;

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

std::string_view stripQuotes(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        return v.substr(1, v.size() - 2);
    }
    return v;
}

// The batch of writes in progress (IniWriteBatch): its file's text lives here until the batch
// ends.
struct Batch {
    std::string file;
    std::optional<std::string> text;
    bool active = false;
    bool changed = false;
};
std::mutex gBatchLock;
Batch gBatch;

// The file's text, or nothing when it is missing or refused. OpenFile takes regular files
// only, so a FIFO or a device cannot hang or flood the read; a file past kMaxIniFileSize is
// refused with one line on standard output and `refused` set, so that no write replaces a
// file it could not read.
std::optional<std::string> readDisk(std::string_view file, bool* refused = nullptr) {
    if (refused != nullptr) *refused = false;
    std::FILE* f = OpenFile(std::string(file).c_str(), "rb");
    if (f == nullptr) return std::nullopt;
    std::string text;
    char buf[4096];
    std::size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        text.append(buf, n);
        if (text.size() > kMaxIniFileSize) {
            std::fclose(f);
            std::printf("ini file \"%.*s\" not read: larger than %zu bytes\n", static_cast<int>(file.size()),
                        file.data(), kMaxIniFileSize);
            std::fflush(stdout);
            if (refused != nullptr) *refused = true;
            return std::nullopt;
        }
    }
    std::fclose(f);
    return text;
}

std::optional<std::string> readFile(std::string_view file, bool* refused = nullptr) {
    {
        const std::lock_guard<std::mutex> lock(gBatchLock);
        if (gBatch.active && gBatch.file == file) {
            if (refused != nullptr) *refused = false;
            return gBatch.text;
        }
    }
    return readDisk(file, refused);
}

bool writeFile(std::string_view file, const std::string& text) {
    {
        const std::lock_guard<std::mutex> lock(gBatchLock);
        if (gBatch.active && gBatch.file == file) {
            gBatch.text = text;
            gBatch.changed = true;
            return true;
        }
    }
    return WriteFileSafely(file, text);
}

// One line of the file, with its end kept so that untouched lines are written back as read.
struct Line {
    std::string_view text; // without the line end
    std::string_view end;  // "\r\n", "\n" or "" for a last line without one
};

std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t nl = text.find('\n', i);
        if (nl == std::string_view::npos) {
            lines.push_back({text.substr(i), {}});
            break;
        }
        std::size_t end = nl;
        if (end > i && text[end - 1] == '\r') --end;
        lines.push_back({text.substr(i, end - i), text.substr(end, nl + 1 - end)});
        i = nl + 1;
    }
    return lines;
}

std::string_view skipBom(std::string_view text) {
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    return text;
}

// The section name of a "[name]" line.
std::optional<std::string_view> sectionOf(std::string_view line) {
    line = trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const std::size_t close = line.find(']');
    return trim(line.substr(1, (close == std::string_view::npos ? line.size() : close) - 1));
}

// Key and raw value of a "key=value" line.
bool keyValueOf(std::string_view line, std::string_view& key, std::string_view& value) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = trim(line.substr(0, eq));
    value = trim(line.substr(eq + 1));
    return true;
}

std::optional<std::string> lookUp(std::string_view text, std::string_view section, std::string_view key) {
    section = trim(section);
    key = trim(key);
    bool inSection = false;
    for (const Line& line : splitLines(skipBom(text))) {
        if (const auto name = sectionOf(line.text)) {
            if (inSection) return std::nullopt; // the first matching section only
            inSection = EqualsNoCase(*name, section);
            continue;
        }
        std::string_view k, v;
        if (inSection && keyValueOf(line.text, k, v) && EqualsNoCase(k, key))
            return std::string(stripQuotes(v));
    }
    return std::nullopt;
}

bool hasLineBreakOrNul(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Rewrites the file with the key set (value given) or removed (no value).
bool update(std::string_view section, std::string_view key, const std::optional<std::string_view>& value,
            std::string_view file) {
    section = trim(section);
    key = trim(key);
    if (section.empty() || key.empty() || hasLineBreakOrNul(section) || hasLineBreakOrNul(key) ||
        section.find(']') != std::string_view::npos || key.find('=') != std::string_view::npos ||
        key.front() == '[' || (value && hasLineBreakOrNul(*value))) {
        return false;
    }

    const std::lock_guard<std::mutex> lock(gWriteLock);
    bool refused = false;
    const std::optional<std::string> old = readFile(file, &refused);
    if (refused) return false;
    if (!old && !value) return true;
    const std::string_view text = old ? std::string_view(*old) : std::string_view();
    const std::vector<Line> lines = splitLines(text);
    const std::string_view newline = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::string newLine = value ? std::string(key) + "=" + std::string(*value) : std::string();

    // Locate the first matching section, the key in it and the section's last non-blank line.
    std::size_t sectionLine = lines.size(), keyLine = lines.size(), lastContent = lines.size();
    bool inSection = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionOf(lines[i].text)) {
            if (inSection) break;
            inSection = EqualsNoCase(*name, section);
            if (inSection) sectionLine = lastContent = i;
            continue;
        }
        if (!inSection) continue;
        if (!trim(lines[i].text).empty()) lastContent = i;
        std::string_view k, v;
        if (keyLine == lines.size() && keyValueOf(lines[i].text, k, v) && EqualsNoCase(k, key)) keyLine = i;
    }
    if (!value && keyLine == lines.size()) return true; // nothing to delete

    std::string out;
    out.reserve(text.size() + newLine.size() + section.size() + 8);
    auto emit = [&out, newline](std::string_view body, std::string_view end) {
        out.append(body);
        out.append(end.empty() ? newline : end);
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i == keyLine) {
            // The key keeps the spelling it has in the file.
            std::string_view k, v;
            keyValueOf(lines[i].text, k, v);
            if (value) emit(std::string(k) + "=" + std::string(*value), lines[i].end);
        } else {
            emit(lines[i].text, lines[i].end);
        }
        if (value && keyLine == lines.size() && i == lastContent) emit(newLine, newline);
    }
    if (value && sectionLine == lines.size()) {
        if (!out.empty()) out.append(newline); // a blank line between sections
        // Built by appending: GCC 12 misreads "[" + std::string&& as an overlapping copy.
        std::string header(1, '[');
        header.append(section);
        header.push_back(']');
        emit(header, newline);
        emit(newLine, newline);
    }
    // Writing what is there already would only cost a flush to disk.
    if (old && out == *old) return true;
    return writeFile(file, out);
}

} // namespace

IniWriteBatch::IniWriteBatch(std::string_view file) {
    const std::lock_guard<std::mutex> lock(gBatchLock);
    if (gBatch.active) return; // an outer batch goes on; this one is inert
    bool refused = false;
    std::optional<std::string> text = readDisk(file, &refused);
    // A file too large to read stays as it is: without a batch every write is refused.
    if (refused) return;
    gBatch.active = true;
    gBatch.file = std::string(file);
    gBatch.changed = false;
    gBatch.text = std::move(text);
    mOwner = true;
}

IniWriteBatch::~IniWriteBatch() {
    (void)Commit();
}

bool IniWriteBatch::Commit() {
    if (!mOwner) return true;
    mOwner = false;
    Batch batch;
    {
        const std::lock_guard<std::mutex> lock(gBatchLock);
        batch = std::move(gBatch);
        gBatch = Batch{};
    }
    if (batch.changed && batch.text) return WriteFileSafely(batch.file, *batch.text);
    return true;
}

std::uint32_t GetIniString(std::string_view section, std::string_view key, std::string_view defaultValue,
                           char* buffer, std::uint32_t size, std::string_view file) {
    if (buffer == nullptr || size == 0) return 0;
    const std::string value = GetIniString(section, key, defaultValue, file);
    const std::size_t n = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(buffer, value.data(), n);
    buffer[n] = '\0';
    return static_cast<std::uint32_t>(n);
}

std::string GetIniString(std::string_view section, std::string_view key, std::string_view defaultValue,
                         std::string_view file) {
    if (const std::optional<std::string> text = readFile(file)) {
        if (std::optional<std::string> value = lookUp(*text, section, key)) return std::move(*value);
    }
    return std::string(trim(defaultValue));
}

bool WriteIniString(std::string_view section, std::string_view key, std::string_view value,
                    std::string_view file) {
    return update(section, key, value, file);
}

bool DeleteIniKey(std::string_view section, std::string_view key, std::string_view file) {
    return update(section, key, std::nullopt, file);
}

std::vector<std::string> GetIniSectionNames(std::string_view file) {
    std::vector<std::string> names;
    const std::optional<std::string> text = readFile(file);
    if (!text) return names;
    for (const Line& line : splitLines(skipBom(*text))) {
        const auto name = sectionOf(line.text);
        if (!name) continue;
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || EqualsNoCase(n, *name);
        if (!seen) names.emplace_back(*name);
    }
    return names;
}

std::uint32_t GetIniSectionNames(char* buffer, std::uint32_t size, std::string_view file) {
    if (buffer == nullptr || size == 0) return 0;
    if (size == 1) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t used = 0;
    for (const std::string& name : GetIniSectionNames(file)) {
        // A name and its terminator must leave room for the list's final terminator.
        if (used + name.size() + 2 > size) {
            const std::size_t room = size - used - 2;
            if (used == 0 && room > 0) { // cut inside the first name, as the system does
                std::memcpy(buffer, name.data(), room);
                used = room;
            }
            buffer[used] = '\0';
            buffer[used + 1] = '\0';
            return size - 2;
        }
        std::memcpy(buffer + used, name.data(), name.size());
        used += name.size();
        buffer[used++] = '\0';
    }
    buffer[used] = '\0';
    return static_cast<std::uint32_t>(used);
}

} // namespace platform
