#pragma once

// Kit::DescParser: reads a descriptor file written in a small command language. A command is
// a command word and its parameters (words, numbers, quoted texts, parenthesised lists),
// ended by ";"; a "#" as the first non-blank character of a line starts a comment. Each
// command becomes a list of data elements that the subclass executes (HandleCommand).
// Named values (defines) can be referred to by later commands.
//
// Files are read as Windows-1252, as UTF-8 after its byte-order mark, or as UTF-16LE after
// 0xFF 0xFE (surrogate pairs combined into one code point).

#include "render/fonts/data_element.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

class DescParser {
public:
    // Command flags.
    static constexpr int CMDSEP_SEMICOLON = 1; // a ";" outside quotes ends a command
    static constexpr int CMDSEP_NO_INDENT = 2; // a line starting without indentation ends one

    // Lists deeper than this are refused ("Unexpected List Start"), and a value built from
    // defines may not grow past the element count below ("List Size Mismatch"): the readers
    // recurse once per level and copy defines, so neither may grow with the input unbounded.
    static constexpr int kMaxListDepth = 64;
    static constexpr std::size_t kMaxResolvedElements = 1 << 16;

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;
    virtual ~DescParser();

    // Stores the text as the error text; false.
    virtual bool ReportError(const std::string& text);
    // The defined value of the upper-cased name, or null.
    [[nodiscard]] virtual DataElement* LookupDefine(const std::wstring& name);
    virtual bool HandleCommand(const ListDataElement& command) = 0;

    // Descriptor files larger than this are refused before they are read.
    static constexpr std::size_t kMaxFileSize = 16u * 1024 * 1024;

    // Reads and executes the whole file; false when it cannot be opened (a missing file, or
    // one that is not a regular file), is larger than kMaxFileSize or shorter than three
    // bytes, holds no command (only comments and blanks), or a command fails (the commands
    // before it keep their effect). A file refused for any reason but a failing command
    // leaves one log line naming it and the reason.
    bool LoadFile(const std::string& path);
    // Tokenizes one command and hands it to HandleCommand.
    bool ParseCommandText(const std::wstring& text);

    // The value readers of the commands.
    bool ResolveList(const ListDataElement& in, ListDataElement& out);
    bool ReadText(const DataElement& element, std::wstring& out);
    bool ReadTextList(const DataElement& element, std::vector<std::wstring>& out);
    bool ReadList(const DataElement& element, ListDataElement& out);
    // Numbers are held inside the data range of base/data_number.h (a clamped one leaves a
    // log line); a number list refuses "nan".
    bool ReadIntList(const DataElement& element, std::vector<std::int32_t>& out);
    bool ReadNumberList(const DataElement& element, std::vector<double>& out);
    // One integer in WStringToInt's syntax (decimal, or hexadecimal after "0x"), held inside
    // the data range instead of wrapping.
    bool ReadDataInt(const std::wstring& text, std::int32_t& out);

    [[nodiscard]] static bool IsLiteral(const std::wstring& text);
    [[nodiscard]] static std::wstring StripQuotes(const std::wstring& text);
    [[nodiscard]] static std::wstring FormatElement(const DataElement& element);

    int mCmdSep = CMDSEP_SEMICOLON;
    std::string mError;
    std::int32_t mCurrentLineNum = 0;
    std::wstring mCurrentLine;                                       // the command being executed
    std::map<std::wstring, std::unique_ptr<DataElement>> mDefineMap; // upper-case names
    std::string mDescriptorPath;                                     // for log lines
    int mCommandsRun = 0;                                            // by the current LoadFile

protected:
    bool DereferenceError(const std::wstring& name);

private:
    bool Tokenize(const std::wstring& text, ListDataElement& out, bool insideList, std::size_t& pos,
                  int depth);
    bool ResolveList(const ListDataElement& in, ListDataElement& out, int depth, std::size_t& count);
    // The resolved elements of a list, or of a single naming a defined list.
    bool ResolveListOrDefine(const DataElement& element, ListDataElement& out, bool reportUndefined);
    template <class Unit> bool ExecuteText(const std::basic_string<Unit>& text, bool utf8);
    bool RunCommand(std::wstring text, std::int32_t line);
};

} // namespace Kit
