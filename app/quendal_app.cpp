#include "app/quendal_app.h"

#include "swrender/sw_tri.h"

namespace quendal {

QuendalApp::QuendalApp() {
    mWidth = 1024;
    mHeight = 768;
    mTitle = "Quendal";
    mCompanyName = "Quendal";
    mProductName = "Quendal";
    mRegistryKey = "Quendal\\Quendal";
    mLogFileName = "./quendal.log";
}

void QuendalApp::Init() {
    // The software triangle fillers of memory images (matrix and textured-triangle blits) draw
    // nothing until their table is filled.
    SWTri_InitDrawFuncs();
    Kit::KitAppBase::Init();
}

} // namespace quendal
