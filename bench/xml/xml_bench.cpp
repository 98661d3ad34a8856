// Reading every attribute of n sibling elements through XmlNode, as a level's story reader reads
// its frames: the time per element stays flat as n grows (a walk from the first sibling on every
// read would grow with n). Beside it, the same walk on TinyXML's own elements, the floor.

#include "game/xml_document.h"
#include "game/xml_node.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string frames(int count) {
    std::string text = "<Frames>";
    for (int i = 0; i < count; ++i)
        text += R"(<Frame x="128" y="330" w="360" h="120" xoff="232" vertical="1" text="DEMO" char="0"/>)";
    return text + "</Frames>";
}

void BM_XmlNodeSiblingWalk(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    XmlDocument document;
    if (!document.loadFromText(frames(count), "frames.xml")) state.SkipWithError("not parsed");
    for (auto _ : state) {
        long long sum = 0;
        for (XmlNode frame = document.child("Frames").child("Frame"); frame.isValid(); frame.next())
            sum += frame.getInt("x") + frame.getInt("y") + frame.getInt("w") + frame.getInt("h") +
                   frame.getInt("xoff") + frame.getInt("char") + (frame.hasAttribute("text") ? 1 : 0);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_XmlNodeSiblingWalk)->RangeMultiplier(4)->Range(1000, 64000);

void BM_TinyXmlSiblingWalk(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    XmlDocument document;
    if (!document.loadFromText(frames(count), "frames.xml")) state.SkipWithError("not parsed");
    const TiXmlElement* parent = document.child("Frames").element();
    for (auto _ : state) {
        long long sum = 0;
        for (const TiXmlElement* frame = parent->FirstChildElement("Frame"); frame != nullptr;
             frame = frame->NextSiblingElement("Frame")) {
            int value = 0;
            for (const char* name : {"x", "y", "w", "h", "xoff", "char"})
                sum += frame->QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : 0;
            sum += frame->Attribute("text") != nullptr ? 1 : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_TinyXmlSiblingWalk)->RangeMultiplier(4)->Range(1000, 64000);

} // namespace

BENCHMARK_MAIN();
