#pragma once

// Drawing for the screen memo (screen_memo.h) inside write windows: an operation drawn again as
// it came, or clipped to a patch of the screen with the same pixels inside the patch as when it
// is drawn whole; a run's held operations drawn patch after patch; and the screen's pixels
// copied into and out of a copy of the screen's own size.
//
// The caller marks the screen's own drawing around these (ScreenMemo::DrawScope), so that what
// they draw is not taken by the memo again.

#include "render/display/memo_record.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace Kit {

class DDImage;

namespace memo {

// Whether the operation can be drawn clipped to any rectangle with the same pixels inside it.
// Pictures stretched, turned, transformed or placed between pixels sample from where their clip
// starts: they keep their clip and write only inside the patch (the screen's write window,
// DDImage::mWriteWindow), which their software routes honour. The stretch's other routes (a
// surface copied, filtered samples) do not, and lines have no clip.
[[nodiscard]] bool Clippable(const Image* source, const Params& params);
// The operation clipped to the patch (nothing: none of it falls there); those drawn through the
// write window come back with their own clip.
[[nodiscard]] std::optional<Params> Clipped(const Params& params, const Rect& patch);

// Draws the operation on the screen as it came.
void DrawOp(DDImage& screen, Image* source, const Params& params);

// Operations that cannot be clipped are drawn whole, inside one patch: the patches grow until
// each such operation they meet lies inside one (`areas`: each held operation's area).
void WidenForWhole(std::vector<Rect>& patches, const std::vector<Held>& held, const std::vector<Rect>& areas,
                   std::size_t limit);

// A run's held operations from `first` on, drawn again patch after patch, each patch first set
// back to `start` (a copy of the screen `startWidth` wide) when one is given; on the 3D screen
// (`d3d`) every operation as it came through the device's write window, else clipped to the
// patch. The number of patches drawn: fewer than all when the copy could not go back.
struct PatchDraw {
    const std::vector<Held>& held;
    const std::vector<Rect>& areas;
    std::size_t first = 0;
    const std::vector<std::uint32_t>* start = nullptr;
    std::int32_t startWidth = 0;
    bool on3D = false;
};
[[nodiscard]] std::size_t DrawInPatches(DDImage& screen, const PatchDraw& draw,
                                        const std::vector<Rect>& patches);

// The screen copied into or out of a copy of `size`, over the given patches; false when the
// screen cannot be read or written so (another size, a surface that is not 32-bit).
[[nodiscard]] bool ReadScreen(DDImage& screen, Extent size, std::vector<std::uint32_t>& to,
                              const std::vector<Rect>& patches);
[[nodiscard]] bool WriteScreen(DDImage& screen, const std::vector<std::uint32_t>& from, std::int32_t width,
                               const std::vector<Rect>& patches);

} // namespace memo
} // namespace Kit
