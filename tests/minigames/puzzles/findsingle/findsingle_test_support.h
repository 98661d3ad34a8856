#pragma once

// Files of the find-single tests: molecule pictures, flask outlines and "FindSingle" level
// files, written into the test's working folder.

#include "tests/boards/board_test_support.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace findsingle_test {

inline void write(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Three 40 × 40 molecule pictures, fs/m0.png .. fs/m2.png.
inline void writeMoleculePictures() {
    for (int i = 0; i < 3; ++i)
        interface_test::writePng("fs/m" + std::to_string(i) + ".png", 40, 40,
                                 std::vector<std::uint32_t>(1600, 0xFF40C040u));
}

// An outline through the points (closed unless told otherwise), y growing upward from the
// screen's bottom edge.
inline void writeOutline(const std::string& path, const std::vector<std::pair<int, int>>& points,
                         bool closed = true) {
    std::string xml =
        std::string("<NaturalCubicSpline isClosed=\"") + (closed ? "1" : "0") + "\" granularity=\"24\">\n";
    for (const auto& [x, y] : points)
        xml += "  <Point x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/>\n";
    write(path, xml + "</NaturalCubicSpline>\n");
}

// A wide flask: a rounded box from (262, 134) to (762, 634), about 1800 units around.
inline void writeFlask(const std::string& path = "fs/flask.xml") {
    writeOutline(path, {{262, 134}, {762, 134}, {762, 634}, {262, 634}});
}

// "Object" children for the picture indices; findThis on the one given (−1: none).
inline std::string objects(int count, int findThis) {
    std::string xml = "<Objects>";
    for (int i = 0; i < count; ++i)
        xml += "<Object imgPath=\"fs/m" + std::to_string(i % 3) + ".png\"" +
               (i == findThis ? " findThis=\"1\"" : "") + "/>";
    return xml + "</Objects>";
}

// A "FindSingle" element with the attributes and children given and the wide flask.
inline std::string findSingle(const std::string& attributes, const std::string& objectsXml,
                              const std::string& flask = "fs/flask.xml") {
    return "<FindSingle sndSelection=\"sounds/sel.ogg\" sndMatch=\"sounds/match.ogg\" " + attributes +
           "><ObjectSelection clrSelected=\"FF0000FF\" clrNonSelected=\"FFFFFFFF\"/>" + objectsXml +
           "<Kolba splinePath=\"" + flask + "\"/></FindSingle>";
}

// Every "play" line of the recorded sound calls, in order.
inline std::vector<std::string> played(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& call : calls)
        if (call.rfind("play ", 0) == 0) out.push_back(call.substr(5));
    return out;
}

} // namespace findsingle_test
