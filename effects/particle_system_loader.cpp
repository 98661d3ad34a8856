/*
 * Turns a particle file into a ParticleSystem in two stages. The text is first read with a size
 * limit, prepared and scanned, and is parsed only if the scan passes; then each usable
 * ParticleEmitter element becomes an emitter, added to the system in file order. That order
 * matters, because an emitter's particle cap is limited by the caps of those added before it.
 * Numbers go through small readers that take missing text as 0 instead of failing, so a poor
 * attribute does not make the load return null.
 */
#include "effects/particle_system_loader.h"

#include "base/data_number.h"
#include "effects/particle_system.h"
#include "game/read_file.h"
#include "game/text_parsing.h"
#include "game/xml_text_guard.h"

#include <tinyxml.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Particle files are small; a larger file is refused before it is read. Deeper nesting than
// this is refused before the parser, which recurses per level, sees it.
constexpr std::size_t kMaxParticleFileSize = 16u * 1024 * 1024;
constexpr int kMaxParticleFileDepth = 256;

// TinyXML gives null for a missing attribute; the empty string lets the number readers and the
// std::string assignment take the result unchecked.
const char* attributeText(const TiXmlElement& element, const char* name) {
    const char* text = element.Attribute(name);
    return text ? text : "";
}

// The document's value is the path that readDocument stored there, passed along with each number
// read. The view points into the document, so it must not outlive it.
std::string_view fileOf(const TiXmlElement& element) {
    const TiXmlDocument* document = element.GetDocument();
    return document != nullptr ? std::string_view(document->Value()) : std::string_view();
}

// atoi: missing reads 0, "true" reads 0. Held inside the data range like every number from a
// data file (base/data_number.h).
int readInt(const TiXmlElement& element, const char* name) {
    return Kit::ReadDataInt(attributeText(element, name), {name, fileOf(element)});
}

// atof, held inside the data range ("nan" reads 0), taken to float.
float readFloat(const TiXmlElement& element, const char* name) {
    return static_cast<float>(Kit::ReadDataReal(attributeText(element, name), {name, fileOf(element)}));
}

// Any number but 0 is true, -1 included; the text "true" reads 0 and so gives false.
bool readFlag(const TiXmlElement& element, const char* name) {
    return readInt(element, name) != 0;
}

// An enumeration accepts only 0 .. last; another number leaves the value as it was.
void readEnum(const TiXmlElement& element, const char* name, int last, int& value) {
    // A missing attribute reads 0, which is in range, so it sets value to 0; with last 2, a 3 or a
    // -1 keeps the earlier value.
    const int read = readInt(element, name);
    if (read >= 0 && read <= last) value = read;
}

// The attribute names are the prefix plus a channel letter: "color1" reads color1R, color1G,
// color1B and color1A. A channel left out becomes 0, alpha too.
void readColor(const TiXmlElement& element, const char* prefix, ParticleColor& color) {
    const std::string base(prefix);
    color.red = readFloat(element, (base + "R").c_str());
    color.green = readFloat(element, (base + "G").c_str());
    color.blue = readFloat(element, (base + "B").c_str());
    color.alpha = readFloat(element, (base + "A").c_str());
}

// The first `count` child elements, whatever their names; fewer when there are fewer.
template <class Visit> void forFirstChildren(const TiXmlElement& parent, int count, Visit visit) {
    // A size of 5 over three children visits three, a size of 2 visits the first two, and a
    // missing or negative size visits none.
    const TiXmlElement* child = parent.FirstChildElement();
    for (int i = 0; i < count && child; ++i, child = child->NextSiblingElement())
        visit(*child);
}

void readCollisionLines(const TiXmlElement& physics, ParticleEmitter& emitter, const ParticleSystem& system) {
    const TiXmlElement* list = physics.FirstChildElement("collisionList");
    if (!list) return;
    // Segments so far; a point that would make one more than the bound ends the reading.
    int segments = 0;
    bool dropped = false;
    forFirstChildren(*list, readInt(*list, "size"), [&](const TiXmlElement& polyline) {
        if (dropped) return;
        CollisionLine& line = emitter.mCollisionLines.emplace_back();
        forFirstChildren(polyline, readInt(polyline, "size"), [&](const TiXmlElement& point) {
            if (dropped) return;
            if (!line.points.empty() && segments == kMaxCollisionSegments) {
                dropped = true;
                return;
            }
            // The first point of a polyline opens it without a segment, so polylines of 4 and 3
            // points count 3 + 2 = 5.
            if (!line.points.empty()) ++segments;
            const float x = readFloat(point, "x");
            const float y = readFloat(point, "y");
            // The first pair is the point moved by the system's position, the second the point as
            // the file gives it.
            line.points.push_back({x + system.getX(), y + system.getY(), x, y});
        });
    });
    if (dropped)
        std::printf("  Walls of [%s] bounded to %d segments\n", emitter.mName.c_str(), kMaxCollisionSegments);
}

// Counts that size allocations are lowered to the engine's bound, the cap to what the system's
// earlier emitters left of it; one line per emitter.
void boundCounts(ParticleEmitter& emitter, const ParticleSystem& system) {
    // Earlier caps are summed in 64 bits, so large values cannot wrap, and a negative cap counts
    // as 0: 300 and -5 give 300 used. The emitter being read must not be in the system yet, or its
    // own cap would be taken off its share.
    std::int64_t used = 0;
    for (const auto& earlier : system.emitters())
        used += std::max(0, earlier->mMaxParticles);
    const int left = static_cast<int>(std::max<std::int64_t>(0, kMaxLiveParticles - used));
    bool bounded = false;
    if (emitter.mMaxParticles > left) {
        emitter.mMaxParticles = left;
        bounded = true;
    }
    if (emitter.mNumGenerateParticle > kMaxLiveParticles) {
        emitter.mNumGenerateParticle = kMaxLiveParticles;
        bounded = true;
    }
    if (bounded) std::printf("  Particle counts of [%s] bounded to %d\n", emitter.mName.c_str(), left);
}

// The parser's error description, or null when the document is usable.
const char* readDocument(const std::string& path, TiXmlDocument& document) {
    std::string text;
    switch (readFileBytes(path, kMaxParticleFileSize, text)) {
    case ReadFileResult::CannotOpen:
        return "Failed to open file";
    case ReadFileResult::NotRegular:
        return "Not a regular file";
    case ReadFileResult::TooLarge:
        return "File too large";
    case ReadFileResult::Ok:
        break;
    }
    prepareXmlText(text);
    // The scan runs on the prepared text, the same characters Parse gets; preparing the text after
    // the scan could let the two differ.
    const XmlScan scan = scanXmlText(text);
    if (scan.deepest > kMaxParticleFileDepth) return "Elements nested too deeply";
    // The parser stops inside a cut comment or declaration without an error.
    if (scan.cutInside != nullptr) return "File ends inside a comment or declaration";
    document.SetValue(path);
    document.Parse(text.c_str());
    // The description belongs to the document, which the caller holds, so the pointer is still
    // good when the caller prints it.
    if (document.Error()) return document.ErrorDesc();
    return nullptr;
}

} // namespace

std::unique_ptr<ParticleSystem> LoadParticleSystem(const std::string& path, ParticleSystemAPI& api) {
    std::printf("Loading Particle System from [%s]...\n", path.c_str());
    TiXmlDocument document;
    if (const char* error = readDocument(path, document)) {
        std::printf("ERROR <%s>\n", error);
        return nullptr;
    }
    const TiXmlElement* root = document.FirstChildElement();
    // A document without a root element gives an empty system that is not mandatory, rather than
    // null.
    auto system = std::make_unique<ParticleSystem>(root && readInt(*root, "mandatory") != 0);
    if (!root) return system;
    // The list ends at the first node that is not an element (a comment, for instance).
    for (const TiXmlNode* node = root->FirstChild(); node && node->ToElement(); node = node->NextSibling()) {
        const TiXmlElement& element = *node->ToElement();
        if (std::strcmp(element.Value(), "ParticleEmitter") != 0) continue;
        if (std::unique_ptr<ParticleEmitter> emitter = ReadParticleEmitter(element, api, *system))
            system->addEmitter(std::move(emitter));
    }
    return system;
}

std::unique_ptr<ParticleEmitter> ReadParticleEmitter(const TiXmlElement& element, ParticleSystemAPI& api,
                                                     ParticleSystem& system) {
    // The group names are matched exactly as spelled here, the odd ones included; a changed letter
    // makes the group count as missing, and the emitter is left out.
    const TiXmlElement* general = element.FirstChildElement("GeneralSettings");
    const TiXmlElement* visual = element.FirstChildElement("VisualParams");
    const TiXmlElement* moving = element.FirstChildElement("MovingAandDynamic");
    const TiXmlElement* physics = element.FirstChildElement("GravityAndPhisic");
    if (!general || !visual || !moving || !physics) return nullptr;

    auto emitter = std::make_unique<ParticleEmitter>(api, &system);
    ParticleEmitter& e = *emitter;
    // The name is set first because boundCounts and readCollisionLines print it in their messages.
    e.mName = attributeText(*general, "name");
    e.mMaxParticles = readInt(*general, "maxParticles");
    e.mTimeForGenerate = readFloat(*general, "timeForGenerate");
    e.mNumGenerateParticle = readInt(*general, "numGenerateParticle");
    e.mMinLifeTime = readFloat(*general, "minLifeTime");
    e.mMaxLifeTime = readFloat(*general, "maxLifeTime");
    boundCounts(e, system);

    readEnum(*visual, "partType", 2, e.mPartType);
    // Unlike a number readEnum rejects, these direct assignments replace whatever the emitter held
    // before, so a missing attribute leaves 0 and not a default.
    e.mPosX = readFloat(*visual, "posX");
    e.mPosY = readFloat(*visual, "posY");
    e.mStartSize0 = readFloat(*visual, "startSize0");
    e.mStartSize1 = readFloat(*visual, "startSize1");
    e.mEndSize = readFloat(*visual, "endSize");
    readEnum(*visual, "typeResp", 2, e.mTypeResp);
    e.mQuadRespSizeX = readFloat(*visual, "quadRespSizeX");
    e.mQuadRespSizeY = readFloat(*visual, "quadRespSizeY");
    e.mSphereRespRad = readFloat(*visual, "sphereRespRad");
    e.loadSpawnMask(api, attributeText(*visual, "respMaskName"));
    e.setSprite(api, attributeText(*visual, "spriteName"));
    e.mNumAnimFrame = readInt(*visual, "numAnimFrame");
    e.mAnimSpeed = readFloat(*visual, "animSpeed");
    e.mRndStartFrame = readFlag(*visual, "bRndStartFrame");
    readEnum(*visual, "blendType", 2, e.mBlendType);
    readColor(*visual, "color1", e.mColor1);
    readColor(*visual, "color2", e.mColor2);
    readColor(*visual, "color3", e.mColor3);
    e.mDtColor = readFloat(*visual, "dtColor");
    e.mDtAlpha = readFloat(*visual, "dtAlpha");

    e.mStartAngleMove0 = readFloat(*moving, "startAngleMove0");
    e.mStartAngleMove1 = readFloat(*moving, "startAngleMove1");
    e.mStartSpeed0 = readFloat(*moving, "startSpeed0");
    e.mStartSpeed1 = readFloat(*moving, "startSpeed1");
    e.mAcceleration0 = readFloat(*moving, "acceleration0");
    e.mAcceleration1 = readFloat(*moving, "acceleration1");
    readEnum(*moving, "posType", 1, e.mPosType);
    e.mSpeedRotation = readFloat(*moving, "speedRotation");
    e.mRotateMoveVector = readFlag(*moving, "bRotateMoveVector");

    e.mGravityForce = readFloat(*physics, "gravityForce");
    e.mWindDirX = readFloat(*physics, "windDirX");
    e.mWindDirY = readFloat(*physics, "windDirY");
    e.mWindForce = readFloat(*physics, "windForce");
    readCollisionLines(*physics, e, system);
    e.mDestroyForCollision = readFlag(*physics, "bDestroyForCollision");

    std::printf("  AddEmitter [%s]\n", e.mName.c_str());
    return emitter;
}
