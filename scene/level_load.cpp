// Reading a level from its layout file and "_meta.xml" companion, copying sections of other
// files into a level, and merging two levels.

#include "scene/level.h"

#include "scene/effect_layer.h"
#include "scene/effect_object.h"
#include "scene/embedded_ispy.h"
#include "scene/layer.h"
#include "scene/layer_group.h"
#include "scene/layer_text_effect.h"
#include "scene/null_layer.h"
#include "scene/object.h"
#include "scene/rope_layer.h"
#include "scene/spec_layer.h"
#include "scene/sublocation_base.h"

#include "base/data_number.h"
#include "framework/app/kit_app_base.h"
#include "game/base_app.h"
#include "game/creator_registry.h"
#include "game/file_names.h"
#include "game/sound/sound_list.h"
#include "game/texts.h"
#include "game/xml_document.h"
#include "game/xml_node.h"
#include "platform/file.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

namespace ispy {

namespace {

// Arguments reach snprintf unchanged, so strings must be passed as C strings. The first call only
// measures: "Effect%d" with 3 gives 7, the buffer gets 8 for the terminator, and the resize drops
// that byte again. An empty or failed result gives an empty string.
template <class... Args> std::string format(const char* pattern, Args... args) {
    const int length = std::snprintf(nullptr, 0, pattern, args...);
    if (length <= 0) return {};
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), pattern, args...);
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Falls back to one function-local static when there is no app or it has no texts, so the returned
// reference outlives the call either way.
const Texts& taskTexts() {
    auto* app = dynamic_cast<BaseApp*>(Kit::gAppBase);
    if (app != nullptr && app->texts) return *app->texts;
    static const Texts none{std::string()};
    return none;
}

// A registry product is kept only as the wanted kind; anything else is released here.
template <class Wanted> std::unique_ptr<Wanted> takeAs(std::unique_ptr<im::FactoryObject> product) {
    auto* wanted = dynamic_cast<Wanted*>(product.get());
    if (wanted == nullptr) return nullptr;
    // Ownership is let go only after the cast has succeeded; on the null path above, product still
    // owns the object and destroys it.
    product.release();
    return std::unique_ptr<Wanted>(wanted);
}

// `base` when free, else base_1, base_2 … the first that `taken` rejects not.
template <class Taken> std::string freeName(const std::string& base, Taken taken) {
    if (!taken(base)) return base;
    char buffer[32];
    // The suffix goes on the base, not on the last candidate: with "door" and "door_1" taken the
    // result is "door_2", not "door_1_1".
    for (int n = 1;; ++n) {
        std::snprintf(buffer, sizeof buffer, "_%d", n);
        std::string candidate = base + buffer;
        if (!taken(candidate)) return candidate;
    }
}

} // namespace

void Level::loadProperties(const XmlNode& node) {
    mTags = node.getString("tags");
}

// Gives null when "class" yields no Layer, so callers must check before inserting. Without "class"
// a plain Layer is made. The layer comes back loaded but not yet part of the level, and mOffset
// must already be set.
std::unique_ptr<Layer> Level::createLayer(const XmlNode& node) {
    std::unique_ptr<Layer> layer;
    if (node.hasAttribute("class")) {
        layer = takeAs<Layer>(getClassRegistry().create(node.getString("class"),
                                                        [] { return std::unique_ptr<im::FactoryObject>(); }));
        if (!layer) return nullptr;
        if (auto* spec = dynamic_cast<SpecLayer*>(layer.get())) {
            // A SpecLayer is loaded through this call alone, which also hands it the level; the
            // early return keeps the plain load below from running on it as well.
            spec->loadInLevel(this, &node, mOffset);
            return layer;
        }
    } else {
        layer = std::make_unique<Layer>();
    }
    layer->load(node, mOffset.x, mOffset.y);
    return layer;
}

// Never returns null. A "class" product counts only if it is a SpecialObject; otherwise
// mDefaultObjectClass is tried, and last a plain Object. Loading may look up layers by name, as
// MinigameObject::load does, so the layers must be in the level first.
std::unique_ptr<Object> Level::createObject(const XmlNode& node) {
    std::unique_ptr<Object> object;
    if (node.hasAttribute("class"))
        object = takeAs<SpecialObject>(getClassRegistry().create(
            node.getString("class"), [] { return std::unique_ptr<im::FactoryObject>(); }));
    if (!object)
        object = takeAs<Object>(getClassRegistry().create(
            mDefaultObjectClass, [] { return std::unique_ptr<im::FactoryObject>(); }));
    if (!object) object = std::make_unique<Object>();
    object->load(this, node);
    return object;
}

// The level owns both; the object merely refers to the layer. mergeLevel finds the pair by the
// name "[top]" to replace it, so the two names must stay the same.
void Level::addTopLayerAndObject() {
    Layer* top = addLayer(std::make_unique<NullLayer>("[top]"));
    auto object = std::make_unique<Object>(this);
    object->setName("[top]");
    object->addLayer(top);
    addObject(std::move(object));
}

void Level::loadSounds(const XmlNode& sounds) {
    loadSoundsFromXml(sounds, &mSoundIds);
}

// The ids are dropped once unloaded, so a second call has nothing left to unload.
void Level::unloadSounds() {
    unloadSoundList(mSoundIds);
    mSoundIds.clear();
}

// True only if both files were read. False does not always mean an empty level: when the companion
// exists but fails to load, the layers of a readable layout are still added.
bool Level::load(const std::string& layoutPath, XmlDocument& meta, bool linkObjects) {
    const auto started = std::chrono::steady_clock::now();
    const std::string metaPath = replaceExtension(layoutPath, "_meta.xml");
    bool loaded = false;
    if (platform::FileExists(metaPath)) {
        Kit::AppLogToFile(format("load %s, %s", layoutPath.c_str(), metaPath.c_str()));
        XmlDocument layout(layoutPath);
        const bool metaLoaded = meta.load(metaPath);
        if (layout.isLoaded()) loadDocuments(layout, meta);
        loaded = layout.isLoaded() && metaLoaded;
    } else {
        Kit::LogDataProblem("level companion \"" + metaPath + "\" not read: " +
                            (platform::PathExists(metaPath) ? "not a regular file" : "missing") +
                            ", so the level is empty");
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started)
            .count();
    // The cast to int matches "%d", since the millisecond count is a wider type. Fractions are cut
    // off, so 12.9 msec is logged as 12.
    Kit::AppLogToFile(format("loading %s - %d (%d) msec", layoutPath.c_str(), static_cast<int>(elapsed), 0));
    // Runs even after a failed load. The parameter hides the method of the same name, hence the
    // explicit "this".
    if (linkObjects) this->linkObjects();
    return loaded;
}

void Level::loadEffectElements(const XmlDocument& meta) {
    // One counter for both kinds: the names follow the element's position.
    int number = 0;
    // The increment sits in the loop header so that the "continue" below still counts. A layer
    // effect, an object effect and another layer effect become Effect0, EffectObject1 and Effect2.
    for (XmlNode node = meta.child("Effect"); node.isValid(); node.next(), ++number) {
        if (node.hasAttribute("layer")) {
            // A "layer" naming no layer still gives the object, with no layer.
            auto object = std::make_unique<EffectObject>(this, findLayer(node.getString("layer")));
            loadEffects(object->mEffects, object.get(), node, mOffset.x, mOffset.y);
            object->setName(format("EffectObject%d", number));
            // The effects start only once they are loaded and the object has been handed to the
            // level.
            static_cast<EffectObject*>(addObject(std::move(object)))->startEffects();
            continue;
        }
        auto layer = std::make_unique<EffectLayer>();
        layer->setName(format("Effect%d", number));
        Layer* placed = nullptr;
        // "before" wins when both attributes are given. The last argument picks the side of the
        // named layer: 1 is above it, -1 below.
        if (node.hasAttribute("before"))
            placed = insertLayer(std::move(layer), node.getString("before"), -1);
        else if (node.hasAttribute("after"))
            placed = insertLayer(std::move(layer), node.getString("after"), 1);
        else
            placed = addLayer(std::move(layer));
        placed->load(node, mOffset.x, mOffset.y);
    }
}

// The order matters because later elements find earlier ones by name: the offset first, then
// layers, objects, and the sublocations that need a gate object. Moving a step up can turn its
// lookups into nulls.
void Level::loadDocuments(const XmlDocument& layout, const XmlDocument& meta) {
    // Without this, a level with no "LevelProperties" would keep the tags of an earlier load.
    mTags.clear();
    if (meta.hasChild("LevelProperties")) loadProperties(meta.child("LevelProperties"));
    mSoundIds.clear();
    if (meta.isLoaded() && meta.hasChild("Sounds")) loadSounds(meta.child("Sounds"));

    // The companion comes second, so its offset replaces the layout's and is not added to it: (10,
    // 0) followed by (5, 5) leaves (5, 5). If neither has one, mOffset keeps its value.
    for (const XmlDocument* document : {&layout, &meta}) {
        const XmlNode offset = document->child("Offset");
        if (offset.isValid()) mOffset = Vec2f(offset.getFloat("x"), offset.getFloat("y"));
    }

    for (XmlNode node = layout.child("Layer"); node.isValid(); node.next())
        if (std::unique_ptr<Layer> layer = createLayer(node)) addLayer(std::move(layer));

    for (XmlNode node = meta.child("Group"); node.isValid(); node.next())
        addLayer(LayerGroup::build(*this, node));
    loadEffectElements(meta);

    // These may be placed next to layout layers, groups, effects and companion layers read before
    // them, but not next to ones further down the document.
    for (XmlNode node = meta.child("Layer"); node.isValid(); node.next()) {
        std::unique_ptr<Layer> layer = createLayer(node);
        if (!layer) continue;
        if (node.hasAttribute("before"))
            insertLayer(std::move(layer), node.getString("before"), -1);
        else if (node.hasAttribute("after"))
            insertLayer(std::move(layer), node.getString("after"), 1);
        else
            insertLayer(std::move(layer), "[top]", -1);
    }

    for (XmlNode node = meta.child("Object"); node.isValid(); node.next())
        addObject(createObject(node));

    for (XmlNode node = meta.child("Task"); node.isValid(); node.next())
        mTasks.push_back(readTaskRecord(node, *this, taskTexts()));

    for (XmlNode node = meta.child("SubLocation"); node.isValid(); node.next()) {
        // An unregistered type is an embedded scene.
        std::unique_ptr<SubLocationBase> sublocation =
            takeAs<SubLocationBase>(getClassRegistry().create(node.getString("type"), [] {
                return std::unique_ptr<im::FactoryObject>(std::make_unique<EmbeddedISpy>());
            }));
        // Reached when the type is registered but its product is not a sublocation; that element
        // is skipped.
        if (!sublocation) continue;
        sublocation->init(node.getString("name"), findObject(node.getString("gate")), this, node);
        addSublocation(std::move(sublocation));
    }

    for (XmlNode node = meta.child("Dependency"); node.isValid(); node.next())
        mDependencies.read(node);

    mFlags.Changed = false;

    // The entry is added empty and filled in place. The actions are loaded with this level's
    // mLevelObject as owner, which is why mergeLevel has to give them a new one.
    auto addList = [this](const XmlNode& node, const std::string& name) {
        mNamedLists.push_back(NamedAction{name, 0, {}});
        mNamedLists.back().Actions.load(&mLevelObject, node);
    };
    if (meta.hasChild("StartActions")) addList(meta.child("StartActions"), "[start]");
    if (meta.hasChild("FinishActions")) addList(meta.child("FinishActions"), "[finish]");
    for (XmlNode node = meta.child("ActionList"); node.isValid(); node.next())
        addList(node, node.getString("name"));

    addTopLayerAndObject();

    // Read after "[top]" is added, so a text can name that layer too. A text whose layer is not
    // found is dropped.
    for (XmlNode node = meta.child("LayerText"); node.isValid(); node.next()) {
        Layer* layer = findLayer(node.getString("layer"));
        if (layer == nullptr) continue;
        auto text = std::make_unique<ISpyLayerTextEffect>(node);
        text->setLayer(layer, 0);
        addTextEffect(std::move(text));
    }

    // Runs before the list below is resolved, so a layer added by this hook can be named there.
    afterLoad(layout, meta);
    const XmlNode special = meta.child("SpecialIntersectionList");
    if (special.isValid()) {
        mStrict = special.getBool("strict");
        // The list holds plain pointers in document order and owns nothing; a layer has to be
        // erased from it before being destroyed, as mergeLevel does. Unknown names are skipped.
        for (XmlNode node = special.child("Layer"); node.isValid(); node.next())
            if (Layer* layer = findLayer(node.getString("name"))) mSpecialHitTestList.push_back(layer);
    }
}

} // namespace ispy

namespace ispy {

// Copies the section's layers, then its objects, and returns the last object added, or null if the
// section has none. If "door" is taken, the copied layer becomes "door_1" and mRenameTable maps
// "door" to "door_1" while the objects load.
Object* Level::instantiateSection(const std::string& path, const std::string& section) {
    const XmlDocument document(path);
    const XmlNode root = document.child(section);
    mRenameTable.clear();
    // Scans the live list, so copies inserted earlier in this call count as taken too.
    auto layerTaken = [this](const std::string& name) {
        for (const std::unique_ptr<Layer>& layer : mLayers)
            if (layer->getName() == name) return true;
        return false;
    };
    auto objectTaken = [this](const std::string& name) {
        for (const std::unique_ptr<Object>& object : mObjects)
            if (object->getName() == name) return true;
        return false;
    };
    for (XmlNode node = root.child("Layer"); node.isValid(); node.next()) {
        std::unique_ptr<Layer> layer = createLayer(node);
        if (!layer) continue;
        // Copied, because the layer is renamed and then moved away while the old name is still
        // needed for placing it and as the table key.
        const std::string source = layer->getName();
        const std::string name = freeName(source, layerTaken);
        layer->setName(name);
        // Without "after" the copy goes directly above the layer it was copied from.
        insertLayer(std::move(layer),
                    node.hasAttribute("after") ? std::string(node.getString("after")) : source, 1);
        mRenameTable[source] = name;
    }
    Object* last = nullptr;
    for (XmlNode node = root.child("Object"); node.isValid(); node.next()) {
        std::unique_ptr<Object> object = createObject(node);
        // The name is chosen before the object joins the level; afterwards it would collide with
        // itself.
        object->setName(freeName(object->getName(), objectTaken));
        last = addObject(std::move(object));
    }
    mRenameTable.clear();
    return last;
}

} // namespace ispy

namespace ispy {

// Moves the contents of the other level into this one. Layers and objects keep their addresses,
// since only the owning pointers move, so plain pointers to them stay valid. Each emptied
// container is cleared, as moved-from entries would otherwise remain in it as nulls.
void Level::mergeLevel(Level& other) {
    // Actions point at the level object they were loaded for, which would dangle once the other
    // level is destroyed.
    auto reown = [this](ActionList& list) {
        for (Action* action : list)
            action->mOwner = &mLevelObject;
    };
    for (std::string& id : other.mSoundIds)
        mSoundIds.push_back(std::move(id));
    // Unloading these sounds is now up to this level; ids left behind could be unloaded by the
    // other one as well.
    other.mSoundIds.clear();
    for (std::unique_ptr<Layer>& layer : other.mLayers) {
        // A rope resolves its ends in its level at every update; the other level may go.
        if (auto* rope = dynamic_cast<RopeLayer*>(layer.get())) rope->mLevel = this;
        mLayers.push_back(std::move(layer));
    }
    other.mLayers.clear();
    for (Layer* layer : other.mRetiringLayers)
        mRetiringLayers.push_back(layer);
    other.mRetiringLayers.clear();
    // Dropped rather than carried over: after a merge only this level's own entries remain.
    other.mSpecialHitTestList.clear();
    for (std::unique_ptr<Object>& object : other.mObjects) {
        object->setLevel(this);
        mObjects.push_back(std::move(object));
    }
    other.mObjects.clear();
    for (TaskRecord& task : other.mTasks)
        mTasks.push_back(std::move(task));
    other.mTasks.clear();
    for (std::unique_ptr<SubLocationBase>& sublocation : other.mSublocations) {
        // The other level may go; its sublocations belong to this one now.
        sublocation->mOwnerLevel = this;
        mSublocations.push_back(std::move(sublocation));
    }
    other.mSublocations.clear();
    mDependencies.takeOver(other.mDependencies);
    ActionList& clicks = mLevelObject.getClickActions();
    ActionList& otherClicks = other.mLevelObject.getClickActions();
    reown(otherClicks);
    clicks.append(std::move(otherClicks));
    for (NamedAction& entry : other.mNamedLists) {
        reown(entry.Actions);
        mNamedLists.push_back(std::move(entry));
    }
    other.mNamedLists.clear();
    mFlags.Changed = false;

    // Every earlier "[top]" goes, the objects with it: they would still name the deleted
    // layers, and the first of them would be the one found by name.
    std::vector<Layer*> tops;
    // Collected first because takeOut below changes mLayers. With layers a, [top] here and b,
    // [top] in the other level, both tops are found, leaving a and b before a new pair is added.
    for (const std::unique_ptr<Layer>& layer : mLayers)
        if (layer->getName() == "[top]") tops.push_back(layer.get());
    std::erase_if(mObjects, [this](const std::unique_ptr<Object>& object) {
        if (object->getName() != "[top]") return false;
        // Lists it queued go with it.
        std::erase_if(mDeferredLists,
                      [&](const DeferredList& entry) { return entry.mObject == object.get(); });
        object->releaseData();
        return true;
    });
    for (Layer* top : tops) {
        std::erase(mSpecialHitTestList, top);
        // takeOut hands over ownership, so the layer is destroyed at the end of each pass. The
        // release call is the layer's own method, not the smart pointer's, which would leak it.
        std::unique_ptr<Layer> taken = takeOut(top);
        taken->release();
    }
    addTopLayerAndObject();
    for (std::unique_ptr<ISpyLayerTextEffect>& text : other.TextEffects)
        TextEffects.push_back(std::move(text));
    other.TextEffects.clear();
}

} // namespace ispy
