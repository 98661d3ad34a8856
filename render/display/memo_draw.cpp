/*
 * Draws recorded screen operations again inside patches of the screen and copies pixels between
 * the screen and a plain 32-bit buffer. WidenForWhole first grows the patches around operations
 * that cannot be cut. DrawInPatches then takes the patches one by one: it puts the starting pixels
 * back through WriteScreen if a copy is given, sets the write window, and sends each operation
 * that meets the patch to DrawOp, cut by Clipped where Clippable allows. The 3D route leaves the
 * cutting to the device's window and calls neither of those two. The held operations and their
 * areas are parallel lists, matched by index.
 */
#include "render/display/memo_draw.h"

#include "base/matrix3.h"
#include "render/display/d3d_interface.h"
#include "render/display/dd_image.h"
#include "render/display/dd_interface.h"
#include "render/display/memo_patches.h"

#include <algorithm>
#include <cstring>

namespace Kit::memo {

namespace {

// Copies the patch's rows of 32-bit pixels between two pictures, each given by its first pixel's
// address and its row length in bytes.
void CopyRows(std::uint8_t* to, std::ptrdiff_t toPitch, const std::uint8_t* from, std::ptrdiff_t fromPitch,
              const Rect& patch) {
    // Nothing here checks bounds, so callers cut the patch to both pictures first. A negative
    // width copies nothing, because it would otherwise become a huge size_t.
    for (std::int32_t y = patch.mY; y < patch.mY + patch.mHeight; ++y)
        std::memcpy(to + y * toPitch + patch.mX * 4, from + y * fromPitch + patch.mX * 4,
                    static_cast<std::size_t>(std::max(patch.mWidth, 0)) * 4);
}

} // namespace

// Tells DrawInPatches and WidenForWhole which operations may be cut. A stretch passes only from a
// MemoryImage, so a null source fails the cast and the operation counts as one to draw whole.
bool Clippable(const Image* source, const Params& params) {
    if (const auto* stretch = std::get_if<StretchOp>(&params))
        return (stretch->fast || stretch->mirror) && dynamic_cast<const MemoryImage*>(source) != nullptr &&
               (stretch->mirror || !DDImage::MayStretchAsSurfaceCopy(source, stretch->color, stretch->mode));
    if (std::holds_alternative<LineOp>(params)) return false;
    if (const auto* blt = std::get_if<BltOp>(&params)) {
        // A source reaching outside the picture is cut by the blit itself, which would move it.
        const Rect& r = blt->srcRect;
        // The sums are made in 64 bits so that a large offset plus a width cannot wrap round and
        // pass. Touching the edge is allowed: in a picture 100 wide, a source at 90 may be 10 wide
        // but not 20.
        return source != nullptr && r.mX >= 0 && r.mY >= 0 &&
               static_cast<std::int64_t>(r.mX) + r.mWidth <= source->mWidth &&
               static_cast<std::int64_t>(r.mY) + r.mHeight <= source->mHeight;
    }
    // Fills, blits between pixels, turned and transformed pictures all end here.
    return true;
}

// An empty result means the caller has nothing to draw in this patch. Lines come back unchanged
// even when they miss the patch, so the result alone does not prove that an operation was cut.
std::optional<Params> Clipped(const Params& params, const Rect& patch) {
    std::optional<Params> clipped;
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, FillOp>) {
                const Rect r = p.rect.Intersection(patch);
                if (Empty(r)) return;
                T c = p;
                c.rect = r;
                clipped = c;
            } else if constexpr (std::is_same_v<T, BltOp>) {
                const Rect dest = Rect(p.x, p.y, p.srcRect.mWidth, p.srcRect.mHeight).Intersection(patch);
                if (Empty(dest)) return;
                // Example: a source at x 10, 20 wide, is drawn at x 100 and the patch keeps the
                // first 8 columns, so left is 0. Plain, the source starts at 10; mirrored, at 10 +
                // 20 - 0 - 8 = 22, the last 8 columns of the source.
                const std::int32_t left = dest.mX - p.x, top = dest.mY - p.y;
                // A mirrored blit shows the picture's right edge at its left.
                const std::int32_t srcX =
                    p.mirror ? p.srcRect.mX + p.srcRect.mWidth - left - dest.mWidth : p.srcRect.mX + left;
                T c = p;
                c.x = dest.mX;
                c.y = dest.mY;
                c.srcRect = Rect(srcX, p.srcRect.mY + top, dest.mWidth, dest.mHeight);
                clipped = c;
            } else if constexpr (std::is_same_v<T, LineOp>) {
                clipped = p;
            } else if constexpr (std::is_same_v<T, BltFOp>) {
                // At a whole pixel a plain blit, clipped as one; between pixels drawn through the
                // screen's write window with its own clip.
                if (Empty(p.clipRect.Intersection(patch))) return;
                T c = p;
                if (IsWhole(p.x) && IsWhole(p.y)) c.clipRect = p.clipRect.Intersection(patch);
                clipped = c;
            } else {
                // Stretched, turned, transformed: through the write window, with their own clip.
                if (!Empty(p.clipRect.Intersection(patch))) clipped = p;
            }
        },
        params);
    return clipped;
}

// The final branch takes whatever type is not named above it, which is the line; a new kind of
// operation needs a branch of its own before it.
void DrawOp(DDImage& screen, Image* source, const Params& params) {
    std::visit(
        [&](const auto& p) {
            using T = std::decay_t<decltype(p)>;
            if constexpr (std::is_same_v<T, FillOp>) {
                screen.FillRect(p.rect, p.color, p.mode);
            } else if constexpr (std::is_same_v<T, BltOp>) {
                if (p.mirror)
                    screen.BltMirror(source, p.x, p.y, p.srcRect, p.color, p.mode);
                else
                    screen.Blt(source, p.x, p.y, p.srcRect, p.color, p.mode);
            } else if constexpr (std::is_same_v<T, BltFOp>) {
                screen.BltF(source, p.x, p.y, p.srcRect, p.clipRect, p.color, p.mode);
            } else if constexpr (std::is_same_v<T, StretchOp>) {
                if (p.mirror)
                    screen.StretchBltMirror(source, p.destRect, p.srcRect, p.clipRect, p.color, p.mode,
                                            p.fast);
                else
                    screen.StretchBlt(source, p.destRect, p.srcRect, p.clipRect, p.color, p.mode, p.fast);
            } else if constexpr (std::is_same_v<T, RotatedOp>) {
                screen.BltRotated(source, p.x, p.y, p.srcRect, p.clipRect, p.color, p.mode, p.angle,
                                  p.centerX, p.centerY);
            } else if constexpr (std::is_same_v<T, MatrixOp>) {
                Matrix3 matrix;
                std::memcpy(&matrix.m[0][0], p.m, sizeof p.m);
                screen.BltMatrix(source, p.x, p.y, matrix, p.clipRect, p.color, p.mode, p.srcRect, p.blend);
            } else {
                if (p.antiAliased)
                    screen.DrawLineAA(p.x0, p.y0, p.x1, p.y1, p.color, p.mode);
                else
                    screen.DrawLine(p.x0, p.y0, p.x1, p.y1, p.color, p.mode);
            }
        },
        params);
}

void WidenForWhole(std::vector<Rect>& patches, const std::vector<Held>& held, const std::vector<Rect>& areas,
                   std::size_t limit) {
    // An area added for one operation can reach into another that was clear of the patches before,
    // so the passes repeat until one adds nothing.
    for (bool widened = true; widened;) {
        widened = false;
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (Empty(areas[i]) || Clippable(held[i].source, held[i].params)) continue;
            bool meets = false, inside = false;
            for (const Rect& patch : patches) {
                meets = meets || Meet(patch, areas[i]);
                inside = inside || Inside(areas[i], patch);
            }
            // An operation lying across two patches meets both but is inside neither, so its whole
            // area is added. For example, columns 0 to 99 over patches covering 0 to 49 and 50 to
            // 99.
            if (meets && !inside) {
                AddApart(patches, areas[i], limit);
                widened = true;
            }
        }
    }
}

std::size_t DrawInPatches(DDImage& screen, const PatchDraw& draw, const std::vector<Rect>& patches) {
    // A patch drawn later starts afresh wherever an earlier one's drawing reached into it.
    D3DInterface* d3d = draw.on3D ? screen.mDisplay->GetD3DInterface() : nullptr;
    // Clears the window on every way out, the early return included; left set, it would go on
    // limiting later drawing to the last patch.
    struct WindowScope {
        DDImage& screen;
        D3DInterface* d3d;
        ~WindowScope() {
            screen.mWriteWindow.reset();
            if (d3d != nullptr) d3d->SetWriteWindow(nullptr);
        }
    } window{screen, d3d};
    std::size_t drawn = 0;
    for (const Rect& patch : patches) {
        // On failure the count says how many patches, from the front of the list, are finished;
        // the rest have not been redrawn.
        if (draw.start != nullptr && !WriteScreen(screen, *draw.start, draw.startWidth, {patch}))
            return drawn;
        if (d3d != nullptr)
            d3d->SetWriteWindow(&patch);
        else
            screen.mWriteWindow = patch;
        // The operations run in their recorded order, so later ones cover earlier ones as they did
        // in the run.
        for (std::size_t i = draw.first; i < draw.held.size(); ++i) {
            if (!Meet(draw.areas[i], patch)) continue;
            const Held& held = draw.held[i];
            if (draw.on3D) {
                DrawOp(screen, held.source, held.params);
            } else if (!Clippable(held.source, held.params)) {
                // An operation that sticks out of the patch is skipped here, not cut. The patches
                // must therefore have been through WidenForWhole with the same areas, or it would
                // be missing from the picture.
                if (Inside(draw.areas[i], patch)) DrawOp(screen, held.source, held.params);
            } else if (const std::optional<Params> clipped = Clipped(held.params, patch)) {
                DrawOp(screen, held.source, *clipped);
            }
        }
        ++drawn;
    }
    return drawn;
}

bool ReadScreen(DDImage& screen, Extent size, std::vector<std::uint32_t>& to,
                const std::vector<Rect>& patches) {
    const std::int32_t w = size.width, h = size.height;
    // The buffer is never resized here: it must already hold exactly width times height pixels,
    // with negative sizes counted as zero.
    if (to.size() != static_cast<std::size_t>(std::max(w, 0)) * static_cast<std::size_t>(std::max(h, 0)))
        return false;
    if (screen.Check3D()) {
        // What the 3D device still queues lands first.
        DDInterface* display = screen.mDisplay;
        display->GetD3DInterface()->Flush();
        bool ok = display->GetDevice()->RenderTargetIs(w, h);
        // Reading stops at the first failure, but patches read before it stay in the buffer, so
        // after false its contents may be a mixture.
        for (const Rect& patch : patches)
            ok = ok &&
                 display->GetDevice()->ReadRenderTarget(to.data(), w, h, patch.mX, patch.mY,
                                                        patch.mX + patch.mWidth, patch.mY + patch.mHeight);
        return ok;
    }
    if (!screen.LockSurface()) return false;
    const platform::SurfaceDesc& d = screen.mLockedDesc;
    // The surface may be larger than the copy. Rows are stepped by each side's own pitch, since a
    // surface row can be longer than its visible pixels.
    const bool ok = d.bits != nullptr && d.format.bitsPerPixel == 32 && d.width >= w && d.height >= h;
    if (ok)
        for (const Rect& patch : patches)
            CopyRows(reinterpret_cast<std::uint8_t*>(to.data()), static_cast<std::ptrdiff_t>(w) * 4,
                     static_cast<const std::uint8_t*>(d.bits), d.pitch, patch.Intersection(Rect(0, 0, w, h)));
    (void)screen.UnlockSurface();
    return ok;
}

bool WriteScreen(DDImage& screen, const std::vector<std::uint32_t>& from, std::int32_t width,
                 const std::vector<Rect>& patches) {
    // The height is not passed in but follows from the buffer: 480000 pixels at width 800 give 600
    // rows. A width of zero or less gives 0 and avoids the division.
    const std::int32_t height =
        width > 0 ? static_cast<std::int32_t>(from.size() / static_cast<std::size_t>(width)) : 0;
    if (screen.Check3D()) {
        // As the first held operation would, the pixels open the device's frame; anything still
        // queued (drawn before them, and covered by them) lands first.
        DDInterface* display = screen.mDisplay;
        D3DInterface* d3d = display->GetD3DInterface();
        if (!d3d->BeginFrame()) return false;
        d3d->Flush();
        platform::Device3D* device = display->GetDevice();
        bool ok = device->RenderTargetIs(width, height);
        for (const Rect& patch : patches)
            ok = ok && device->WriteRenderTarget(from.data(), width, height, patch.mX, patch.mY,
                                                 patch.mX + patch.mWidth, patch.mY + patch.mHeight);
        return ok;
    }
    // With no patches the surface is not even locked. The 3D route above still opens the frame and
    // checks the target's size in that case.
    if (patches.empty()) return true;
    if (!screen.BeginSurfaceDraw()) return false;
    const platform::SurfaceDesc& d = screen.mLockedDesc;
    const bool ok =
        d.bits != nullptr && d.format.bitsPerPixel == 32 && d.width >= width && d.height >= height;
    if (ok)
        for (const Rect& patch : patches)
            CopyRows(static_cast<std::uint8_t*>(d.bits), d.pitch,
                     reinterpret_cast<const std::uint8_t*>(from.data()),
                     static_cast<std::ptrdiff_t>(width) * 4, patch.Intersection(Rect(0, 0, width, height)));
    (void)screen.UnlockSurface();
    // Reached whether or not the rows were copied, so a surface of the wrong format or size is
    // still unlocked and its route ended.
    screen.EndSurfaceRoute();
    return ok;
}

} // namespace Kit::memo
