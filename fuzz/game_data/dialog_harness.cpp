// Fuzzes the dialog-script reader: any bytes as a script file, and any line as a dialog line.
#include "base/string_utils.h"
#include "fuzz/reader_probe.h"
#include "game/story_texts.h"

#include <cstdint>
#include <string>

namespace {

volatile std::int64_t gSink;

std::int64_t readLine(const story::DialogLine& line) {
    return static_cast<std::int64_t>(line.getText().size() + line.getKind().size() + line.mVoice.size() +
                                     line.mSwapNext.mFirstName.size() + line.mUserText.size()) +
           line.mPosX + line.mPosY + line.mNumber + line.mMirrorH + line.mMirrorV + line.mSolo +
           static_cast<std::int64_t>(line.mSwapNext.mValue != 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::int64_t sum = 0;

    fuzz::readerEntered();
    story::Texts texts;
    texts.loadFromText(text);
    // The first line names the first dialog whatever else the text holds.
    const std::string firstLine(text.substr(0, text.find('\n')));
    if (const std::vector<story::DialogLine>* lines = texts.findDialog(firstLine))
        for (const story::DialogLine& line : *lines)
            sum += readLine(line);

    sum += readLine(story::DialogLine::parse(utf8ToWide(text)));
    gSink = sum + static_cast<std::int64_t>(texts.dialogCount());
    return 0;
}
