// The choice among the forms of the span functions.

#include "platform/raster3d_span.h"

namespace platform {

bool RasterPathAvailable(RasterPath path) { return raster::SpanKernelsFor(path) != nullptr; }

RasterPath FastestRasterPath() {
    for (RasterPath path : {RasterPath::Avx2, RasterPath::Sse2})
        if (RasterPathAvailable(path)) return path;
    return RasterPath::Reference;
}

const char* RasterPathName(RasterPath path) {
    switch (path) {
    case RasterPath::Reference: return "reference";
    case RasterPath::Sse2: return "sse2";
    case RasterPath::Avx2: return "avx2";
    }
    return "?";
}

namespace raster {

const SpanKernels* SpanKernelsFor(RasterPath path) {
    return path == RasterPath::Reference ? &reference::kSpanKernels : nullptr;
}

} // namespace raster
} // namespace platform
