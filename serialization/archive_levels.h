#pragma once

// archiveLevels: the process-wide map from an archive to the level being saved or loaded
// through it, so that declarations reached meanwhile (level effects) resolve objects and
// layers by name through that level. Keyed by the archive's basic_oarchive or basic_iarchive
// part: the archive classes inherit from several bases, and pointers of other static types
// to one archive may differ. A plain map without a lock, empty whenever no level body runs.

#include <boost/archive/detail/basic_iarchive.hpp>
#include <boost/archive/detail/basic_oarchive.hpp>

#include <map>
#include <optional>
#include <string>

namespace ispy {
class Layer;
class Level;
} // namespace ispy

namespace quendal::ser {

[[nodiscard]] std::map<const void*, ispy::Level*>& archiveLevels();

[[nodiscard]] inline const void* archiveKey(const boost::archive::detail::basic_oarchive& ar) {
    return &ar;
}
[[nodiscard]] inline const void* archiveKey(const boost::archive::detail::basic_iarchive& ar) {
    return &ar;
}

// The level registered for the archive; null for none.
template <class Archive> [[nodiscard]] ispy::Level* levelOf(const Archive& ar) {
    const auto& levels = archiveLevels();
    const auto found = levels.find(archiveKey(ar));
    return found != levels.end() ? found->second : nullptr;
}

// Enters a level under an archive for the guard's lifetime and puts back what was there on
// every exit, an exception included (a nested level replaces its owner's entry for the length
// of its own body).
class ArchiveLevelGuard {
public:
    template <class Archive> ArchiveLevelGuard(const Archive& ar, ispy::Level* level) : mKey(archiveKey(ar)) {
        auto& levels = archiveLevels();
        const auto found = levels.find(mKey);
        if (found != levels.end()) mPrevious = found->second;
        levels[mKey] = level;
    }
    ~ArchiveLevelGuard();
    ArchiveLevelGuard(const ArchiveLevelGuard&) = delete;
    ArchiveLevelGuard& operator=(const ArchiveLevelGuard&) = delete;

private:
    const void* mKey;
    std::optional<ispy::Level*> mPrevious;
};

// The name a reference to a layer is saved as, which loading finds it by: "" for none.
[[nodiscard]] std::string savedLayerName(const ispy::Layer* layer);

} // namespace quendal::ser
