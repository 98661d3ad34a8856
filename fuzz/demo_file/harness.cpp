// Demo files are handed to "-play" from anywhere: the reader must refuse anything malformed,
// and every record of a file it accepts must play without reading out of bounds.
#include "framework/app/demo_file.h"
#include "framework/app/kit_app_base.h"
#include "fuzz/reader_probe.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::readerEntered();
    Kit::Buffer stream;
    std::uint32_t tick = 0;
    std::string error;
    if (!Kit::DecodeDemoFile(std::span(data, size), stream, tick, error)) return 0;
    const Kit::DemoStreamSummary summary = Kit::SummarizeDemoStream(stream);
    if (summary.length < 0 || summary.records < 0) __builtin_trap();

    // Play it: each round moves the update count to the next record's update, so a demo of any
    // length plays in as many rounds as it has records.
    Kit::KitAppBase app;
    app.mDemoPlaying = true;
    app.mDemoStream = stream;
    app.StartDemoPlayback();
    for (int rounds = 0; rounds <= summary.records && !app.mShutdown; ++rounds) {
        if (app.mDemoNeedHeader && app.mDemoStream.AtEnd()) break;
        (void)app.ReadDemoHeader();
        app.mUpdateCount = app.mDemoLastUpdate;
        app.PlayDemoRecords();
    }
    return 0;
}
