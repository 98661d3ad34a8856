#include "base/data_number.h"

#include "base/logger.h"

#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>

namespace Kit {

namespace {

void LogToGameLog(const std::string& line) {
    GetGameLogger()->Log("DataFile", Logger::Warning, "%s", line.c_str());
}

std::atomic<DataLogFunction> gDataLogFunction{LogToGameLog};

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

locale_t CLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Long texts are cut in the log line: a damaged file may hold a value of any length.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kShown = 40;
    std::string quoted = "\"";
    quoted.append(text.substr(0, kShown));
    if (text.size() > kShown) quoted.append("...");
    quoted.push_back('"');
    return quoted;
}

std::string FormatReal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string Named(const DataSource& where) {
    std::string named = "\"" + std::string(where.name) + "\"";
    if (!where.file.empty()) named += " in \"" + std::string(where.file) + "\"";
    return named;
}

void LogClamped(std::string_view text, const DataSource& where, const std::string& bound) {
    LogDataProblem("value " + Quoted(text) + " of " + Named(where) + " out of range: clamped to " + bound);
}

} // namespace

void SetDataLogFunction(DataLogFunction function) {
    gDataLogFunction.store(function != nullptr ? function : LogToGameLog);
}

void LogDataProblem(const std::string& line) {
    gDataLogFunction.load()(line);
}

std::int32_t BoundDataInt(std::int64_t value, std::string_view text, const DataSource& where) {
    if (value > kMaxDataInt) {
        LogClamped(text, where, std::to_string(kMaxDataInt));
        return kMaxDataInt;
    }
    if (value < -kMaxDataInt) {
        LogClamped(text, where, std::to_string(-kMaxDataInt));
        return -kMaxDataInt;
    }
    return static_cast<std::int32_t>(value);
}

double BoundDataReal(double value, std::string_view text, const DataSource& where, double fallback) {
    if (std::isnan(value)) {
        LogDataProblem("value " + Quoted(text) + " of " + Named(where) +
                       " is not a number: " + FormatReal(fallback) + " used");
        return fallback;
    }
    if (value > kMaxDataReal) {
        LogClamped(text, where, std::to_string(kMaxDataInt));
        return kMaxDataReal;
    }
    if (value < -kMaxDataReal) {
        LogClamped(text, where, std::to_string(-kMaxDataInt));
        return -kMaxDataReal;
    }
    return value;
}

std::int32_t ReadDataInt(std::string_view text, const DataSource& where) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulation stops just past the bound, so any number of digits is safe.
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        if (value <= kMaxDataInt) value = value * 10 + (text[i] - '0');
    return BoundDataInt(negative ? -value : value, text, where);
}

double ReadDataReal(std::string_view text, const DataSource& where, double fallback) {
    // strtod needs a terminated string; the text ends at an embedded NUL as a C string would.
    const std::string copy(text.substr(0, text.find('\0')));
    return BoundDataReal(strtod_l(copy.c_str(), nullptr, CLocale()), text, where, fallback);
}

} // namespace Kit
